// The settings file operations on their own: load of short and long files,
// save through device faults (the critical-error answers stand in for the
// user), reload dropping unsaved changes, and the internal-error text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fixture.h"
#include "screen/screen.h"

namespace {

// A critical-error handler that answers from a list and records the codes asked.
std::vector<platform::CriticalAnswer> answers;
std::vector<int> asked;

platform::CriticalAnswer scripted_handler(int device_code) {
    asked.push_back(device_code);
    if (answers.empty()) return platform::CriticalAnswer::fail;
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
}

class SettingsFile : public SetupWorld {
protected:
    void SetUp() override {
        SetupWorld::SetUp();
        answers.clear();
        asked.clear();
        settings = SettingsRecord{};
    }

    // Loads `data` as "setup.dbt" with the scripted handler installed, as start-up does.
    void load(const Bytes& data) {
        write_file(work / "setup.dbt", data);
        load_settings();
        pc->set_critical_handler(scripted_handler);
    }

    Bytes on_disk() const { return read_file(work / "setup.dbt"); }
};

TEST_F(SettingsFile, ShortFileLoadsWithZerosAndGrowsOnSave) {
    Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    load(ten);
    EXPECT_EQ(settings.screen_bg, 0x0201);
    EXPECT_EQ(settings.printer_port, 0);
    save_settings();
    Bytes expected(sizeof(SettingsRecord), 0);
    std::copy(ten.begin(), ten.end(), expected.begin());
    EXPECT_EQ(on_disk(), expected);
}

TEST_F(SettingsFile, SaveWritesEveryFieldAndKeepsReservedBytes) {
    const Bytes file = patterned(sizeof(SettingsRecord));
    load(file);
    settings.printer_port = 3;
    settings.serial_init = 0xE3;
    std::strcpy(settings.def_acct, "SHOP.DB");
    EXPECT_TRUE(save_settings());
    Bytes expected = file;
    SettingsRecord r;
    std::memcpy(&r, file.data(), sizeof r);
    r.printer_port = 3;
    r.serial_init = 0xE3;
    std::strcpy(r.def_acct, "SHOP.DB");
    EXPECT_EQ(on_disk(), record_bytes(r));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(pc->calls(platform::FileCall::sync), 1);
}

TEST_F(SettingsFile, ReloadDropsWhatWasNotSaved) {
    const Bytes file = patterned(sizeof(SettingsRecord));
    load(file);
    settings.chk_type = 7;
    settings.reserved_2[10] ^= 0xFF;
    reload_settings();
    EXPECT_EQ(record_bytes(settings), file);
}

// A full disk, a short write and a device error all reach the handler; Retry
// then leaves the whole record in the file.
struct WriteFault {
    const char* name;
    platform::FileCall call;
    int err;
    int device_code;
};

class SaveFault : public SettingsFile, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(SaveFault, RetryWritesTheWholeRecord) {
    const WriteFault& c = GetParam();
    // A short file must grow to the whole record; a full one, every byte of
    // it set, must keep its reserved bytes.
    for (const Bytes& file : {Bytes(10, 0x44), patterned(sizeof(SettingsRecord))}) {
        SCOPED_TRACE(std::to_string(file.size()) + "-byte file");
        use_machine(3);
        asked.clear();
        settings = SettingsRecord{};
        load(file);
        settings.num_lock_on = 1;
        pc->fail_call(c.call, 1, c.err);
        answers = {platform::CriticalAnswer::retry};
        EXPECT_TRUE(save_settings());
        EXPECT_EQ(asked, std::vector<int>{c.device_code});
        Bytes expected = file;
        expected.resize(sizeof(SettingsRecord), 0);
        expected[offsetof(SettingsRecord, num_lock_on)] = 1;
        EXPECT_EQ(on_disk(), expected);
        EXPECT_EQ(pc->calls(platform::FileCall::sync), c.call == platform::FileCall::sync ? 2 : 1);
    }
}

TEST_P(SaveFault, FailReturnsToTheCaller) {
    const WriteFault& c = GetParam();
    load(Bytes(10, 0x44));
    pc->fail_call(c.call, 1, c.err, true);
    answers = {platform::CriticalAnswer::fail};
    // The caller hears of it, with the reason.
    EXPECT_FALSE(save_settings());
    EXPECT_EQ(errno, c.err);
    EXPECT_EQ(asked.size(), 1u);
    if (c.call == platform::FileCall::seek) {
        // Nothing may be written behind the record.
        EXPECT_EQ(pc->calls(platform::FileCall::write), 0);
        EXPECT_EQ(on_disk(), Bytes(10, 0x44));
    }
    if (c.call != platform::FileCall::sync) {
        EXPECT_EQ(pc->calls(platform::FileCall::sync), 0);
    }
}

TEST_P(SaveFault, QuitEndsTheProgram) {
    const WriteFault& c = GetParam();
    load(Bytes(10, 0x44));
    pc->fail_call(c.call, 1, c.err, true);
    answers = {platform::CriticalAnswer::quit};
    try {
        save_settings();
        FAIL() << "save returned";
    } catch (const platform::Terminated& t) {
        EXPECT_EQ(t.status, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, SaveFault,
                         ::testing::Values(WriteFault{"FullDisk", platform::FileCall::write, ENOSPC, 10},
                                           WriteFault{"WriteIo", platform::FileCall::write, EIO, 10},
                                           WriteFault{"ReadOnly", platform::FileCall::write, EROFS, 0},
                                           WriteFault{"SeekNotReady", platform::FileCall::seek, EAGAIN, 2},
                                           WriteFault{"SyncIo", platform::FileCall::sync, EIO, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFile, ShortWriteOnAFullDeviceCountsAsAFault) {
    // /dev/full takes no byte: every write is a write fault.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fs::create_symlink("/dev/full", work / "setup.dbt");
    load_settings();
    pc->set_critical_handler(scripted_handler);
    answers = {platform::CriticalAnswer::retry, platform::CriticalAnswer::fail};
    save_settings();
    EXPECT_EQ(asked, (std::vector<int>{10, 10}));
}

TEST_F(SettingsFile, InternalErrorBoxShowsSiteAndReason) {
    set_fixed_attributes();
    // The box waits for a key the script does not hold: the screen shows it then.
    EXPECT_THROW(report_internal_error(795, ENOENT), platform::ScriptDry);
    EXPECT_EQ(pc->text(11, 13, 44), "Line Number = 795  No such file or directory");
}

}  // namespace
