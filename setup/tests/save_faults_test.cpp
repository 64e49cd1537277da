// Writing "setup.dbt" while the disk fails. Every file call that writes the
// settings is failed in turn (call 1, 2, 3, ... of the save, and of each save
// in a whole run of the program), and the user answers the critical-error
// box by keys. Retry must leave the whole new record in the file, Fail must
// hand control back so the program goes on, Quit must end it at once, and no
// answer may change the reserved bytes of the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "fixture.h"
#include "screen/criterr.h"
#include "screen/screen.h"
#include "setup/setup.h"

namespace {

using platform::FileCall;

// How often the program's critical-error handler was asked.
int handler_calls = 0;
platform::CriticalAnswer counted_handler(int device_code) {
    ++handler_calls;
    return critical_error_handler(device_code);
}

// The headless PC with a log of every file call in order and a fault at one
// place in that order. It counts the critical-error handler's calls by
// wrapping the handler that start-up installs.
class FaultyDisk : public platform::HeadlessPc {
public:
    FaultyDisk() : HeadlessPc(3, true) { handler_calls = 0; }

    std::vector<FileCall> log;
    int fail_index = -1;  // the call (0-based, in log order) that fails
    int fail_errno = EIO;

protected:
    int injected_fault(FileCall call) override {
        if (critical_handler() == &critical_error_handler) set_critical_handler(counted_handler);
        int err = HeadlessPc::injected_fault(call);
        // A handle left open by an earlier run in this process is closed first; that is not part of the run.
        if (log.empty() && call == FileCall::close) return err;
        if (static_cast<int>(log.size()) == fail_index) err = fail_errno;
        log.push_back(call);
        return err;
    }
};

// A record whose every byte differs from its neighbours, reserved bytes included.
SettingsRecord patterned_record() {
    SettingsRecord r{};
    auto* p = reinterpret_cast<std::uint8_t*>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i) p[i] = static_cast<std::uint8_t>(i * 13 + 5);
    // Readable colours and valid choices, so the screens draw and accept it.
    r.screen_bg = 0x1000, r.screen_fg = 0x0F00, r.menu_bg = 0x3000, r.menu_fg = 0x0000;
    r.info_bg = 0x7000, r.info_fg = 0x0100, r.help_bg = 0x2000, r.help_fg = 0x0F00;
    r.printer_port = 1;
    r.num_lock_on = 0;
    return r;
}

// The save's calls in a log: each seek that a write follows, the write, and the sync after it.
std::vector<int> save_calls(const std::vector<FileCall>& log) {
    std::vector<int> found;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const bool seek_of_save = log[i] == FileCall::seek && i + 1 < log.size() && log[i + 1] == FileCall::write;
        if (seek_of_save || log[i] == FileCall::write || log[i] == FileCall::sync) found.push_back(static_cast<int>(i));
    }
    return found;
}

class SaveFaults : public SetupWorld {
protected:
    FaultyDisk* disk = nullptr;
    const SettingsRecord original = patterned_record();

    void SetUp() override {
        SetupWorld::SetUp();
        fresh_machine();
        write_file(work / "setup.dbt", record_bytes(original));
    }

    void fresh_machine() {
        auto machine = std::make_unique<FaultyDisk>();
        disk = machine.get();
        pc = std::move(machine);
        platform::set_pc(pc.get());
        video_segment = 0xB800;
        set_fixed_attributes();
        mouse_buttons = 0;
    }

    Bytes on_disk() const { return read_file(work / "setup.dbt"); }

    void expect_reserved_kept() const {
        const Bytes file = on_disk();
        const Bytes want = record_bytes(original);
        ASSERT_EQ(file.size(), want.size());
        for (std::size_t i = offsetof(SettingsRecord, reserved_1); i < offsetof(SettingsRecord, chk_type); ++i)
            ASSERT_EQ(file[i], want[i]) << "reserved byte " << i;
        for (std::size_t i = offsetof(SettingsRecord, reserved_2); i < sizeof(SettingsRecord); ++i)
            ASSERT_EQ(file[i], want[i]) << "reserved byte " << i;
    }

    // A changed record, different for each round, so a stale or torn one shows.
    static void change_record(int round) {
        settings.printer_port = static_cast<std::uint16_t>(1 + round % 5);
        std::snprintf(settings.def_acct, sizeof settings.def_acct, "ACCT%d.DB", round);
        std::snprintf(settings.acct_dir[14], sizeof settings.acct_dir[14], "C:\\ROUND\\%d", round);
        settings.num_lock_on = static_cast<std::uint8_t>(round & 1);
    }

    // Loads the file as start-up does, with the program's own handler installed.
    void start() {
        settings = SettingsRecord{};
        load_settings();
        pc->set_critical_handler(critical_error_handler);
        disk->log.clear();
    }
};

TEST_F(SaveFaults, EachCallOfASaveAsksAndEachAnswerKeepsTheFileSound) {
    start();
    save_settings();
    const std::vector<FileCall> one_save = disk->log;
    ASSERT_EQ(save_calls(one_save).size(), one_save.size()) << "a save makes only the calls of a save";
    ASSERT_FALSE(one_save.empty());

    int round = 0;
    for (int nth = 0; nth < static_cast<int>(one_save.size()); ++nth) {
        for (const char* answer : {"r", "f"}) {
            SCOPED_TRACE("call " + std::to_string(nth + 1) + " of the save, answer " + answer);
            fresh_machine();
            write_file(work / "setup.dbt", record_bytes(original));
            start();
            change_record(++round);
            const Bytes record = record_bytes(settings);
            disk->fail_index = nth;
            pc->type(answer).key(key_enter);
            save_settings();
            EXPECT_EQ(handler_calls, 1);
            EXPECT_TRUE(pc->script_done());
            expect_reserved_kept();
            if (*answer == 'r') {
                EXPECT_EQ(on_disk(), record);
                EXPECT_EQ(disk->log.size(), one_save.size() + 1) << "the failed call is made again";
            } else {
                // The program goes on, and its next save writes the record whole.
                disk->fail_index = -1;
                save_settings();
                EXPECT_EQ(on_disk(), record);
            }
        }
    }
}

TEST_F(SaveFaults, DiskFullAsksUntilTheAnswerIsFail) {
    start();
    change_record(7);
    pc->fail_call(FileCall::write, 1, ENOSPC, true);
    pc->type("r").key(key_enter).key(key_enter).key(key_esc).type("f").key(key_enter);
    save_settings();
    EXPECT_EQ(handler_calls, 4);
    EXPECT_EQ(pc->text(14, 10, 11), std::string(11, ' ')) << "the box is gone";
    EXPECT_EQ(on_disk(), record_bytes(original));
}

TEST_F(SaveFaults, QuitEndsAtOnceAndLeavesTheOldRecord) {
    start();
    change_record(8);
    pc->fail_call(FileCall::write, 1, ENOSPC);
    pc->type("q").key(key_enter);
    try {
        save_settings();
        FAIL() << "Quit must end the program";
    } catch (const platform::Terminated& t) {
        EXPECT_EQ(t.status, 3);
    }
    EXPECT_EQ(on_disk(), record_bytes(original));
}

// The whole program: the Num Lock screen saves "Y", then Esc in the main
// menu saves once more at shut-down. Each call of both saves fails in turn.
class ProgramSaveFaults : public SaveFaults {
protected:
    // Down to item 6, the Num Lock screen, and "Y" there.
    void screen_keys() { pc->keys({key_down, key_down, key_down, key_down, key_down, key_enter, 'Y', key_enter}); }

    int run() {
        try {
            return run_setup();
        } catch (const platform::Terminated& t) {
            return t.status;
        }
    }

    Bytes with_num_lock() const {
        SettingsRecord r = original;
        r.num_lock_on = 1;
        return record_bytes(r);
    }
};

TEST_F(ProgramSaveFaults, EveryCallOfEverySaveInARun) {
    screen_keys();
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(on_disk(), with_num_lock());
    const std::vector<FileCall> clean = disk->log;
    const std::vector<int> saves = save_calls(clean);
    ASSERT_GE(saves.size(), 4u) << "two saves of at least a seek and a write";
    // The screen's save is the first run of consecutive calls; the shut-down's follows a reload.
    int screen_save_end = saves[0];
    while (std::find(saves.begin(), saves.end(), screen_save_end + 1) != saves.end()) ++screen_save_end;

    for (int index : saves) {
        for (const char* answer : {"r", "f", "q"}) {
            const bool in_screen = index <= screen_save_end;
            SCOPED_TRACE("call " + std::to_string(index + 1) + (in_screen ? " (screen)" : " (shut-down)") +
                         ", answer " + answer);
            fresh_machine();
            write_file(work / "setup.dbt", record_bytes(original));
            write_file(work / "sorted.dbb", Bytes(134, 'r'));
            disk->fail_index = index;
            screen_keys();
            if (in_screen) pc->type(answer).key(key_enter);
            pc->key(key_esc);
            if (!in_screen) pc->type(answer).key(key_enter);

            const int status = run();
            EXPECT_EQ(handler_calls, 1);
            expect_reserved_kept();
            if (*answer == 'q') {
                EXPECT_EQ(status, 3);
                EXPECT_TRUE(fs::exists(work / "sorted.dbb")) << "Quit ran the shut-down";
                continue;
            }
            // Retry writes the record; after Fail the program goes on to its normal end.
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(pc->script_done());
            EXPECT_FALSE(fs::exists(work / "sorted.dbb")) << "the shut-down did not run to its end";
            const auto at = static_cast<std::size_t>(index);
            if (*answer == 'r') {
                EXPECT_EQ(disk->log[at + 1], clean[at]) << "the failed call is made again";
            }
            // A screen's save that failed before its record was written is dropped by the
            // reload after the next menu choice, as any unsaved change is.
            const bool screen_change_lost = in_screen && *answer == 'f' && clean[at] != FileCall::sync;
            EXPECT_EQ(on_disk(), screen_change_lost ? record_bytes(original) : with_num_lock());
        }
    }
}

}  // namespace
