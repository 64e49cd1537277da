// The Account Directories screen on the headless PC, with drive C mapped to
// a scratch directory: moving between slots, the drive form, F2's boxes and
// the directories it makes, F3's errors, commit and abandon.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "setup/dirs.h"
#include "setup/screens.h"
#include "setup/tests/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string slot_text(const std::string& text) { return text + std::string(69 - text.size(), ' '); }

class DirsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        drive_c = dir_ / "c";
        fs::create_directories(drive_c / "Data");
        for (char d = 'A'; d <= 'Z'; ++d) ::unsetenv((std::string("DOSDRIVE_") + d).c_str());
        ::setenv("DOSDRIVE_C", drive_c.c_str(), 1);
        record = sample_record();
        for (auto& slot : record.acct_dir) std::memcpy(slot, slot_text("").c_str(), 70);
    }
    void TearDown() override {
        ::unsetenv("DOSDRIVE_C");
        ScreenTest::TearDown();
    }

    void set_slot(int i, const std::string& text) { std::memcpy(record.acct_dir[i], slot_text(text).c_str(), 70); }

    // Runs the screen from `record` with `keys` until the script runs dry; the screen then.
    std::string screen_after(const std::vector<int>& keys) {
        start_with(record);
        for (int k : keys) pc.key(k);
        EXPECT_FALSE(run(account_dirs_screen));
        return pc.screen_text();
    }

    // Runs the screen to its end; false when it asked for more keys.
    bool run_all(const std::vector<int>& keys) {
        start_with(record);
        for (int k : keys) pc.key(k);
        bool ended = run(account_dirs_screen);
        EXPECT_TRUE(pc.script_done());
        return ended;
    }

    // "help.dbb" and "help.ix" in the current directory with one topic, "Help on <key>".
    void write_help_file(const std::string& key) const {
        const std::string text = "\r\nHelp on " + key + "\r\n";
        const std::string block = std::string(3, '\0') + text + std::string(6, '\0');
        std::string index(28, '\0');
        index.replace(0, key.size(), key);
        index[20] = static_cast<char>(block.size());
        write_file("help.dbb", block);
        write_file("help.ix", index);
    }

    std::string memory_slot(int i) const { return std::string(settings.acct_dir[i], ::strnlen(settings.acct_dir[i], 70)); }

    fs::path drive_c;
    SettingsRecord record;
};

bool shows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

TEST_F(DirsTest, DrawsLabelsSlotsAndCommands) {
    set_slot(2, "C:\\DATA  ;books");
    std::string screen = screen_after({});
    EXPECT_EQ(pc.text(2, 17, 35), "Setup Directories for your Accounts");
    EXPECT_EQ(pc.text(3, 9, 54), "Example   C:\\account\\check1  ;comments after semicolon");
    EXPECT_EQ(pc.text(5, 3, 7), "Dir  01");
    EXPECT_EQ(pc.text(19, 3, 7), "Dir  15");
    EXPECT_EQ(pc.text(7, 11, 15), "C:\\DATA  ;books");
    EXPECT_TRUE(shows(screen, " F2  = Verify/Create Directories"));
    EXPECT_TRUE(shows(screen, " ESC = Abort, discarding changes "));
    // The first field open is slot 01, in the highlight colours.
    EXPECT_EQ(pc.attr(5, 11), (hilite_back | hilite_fore) >> 8);
    EXPECT_EQ(pc.cursor_row(), 4);
    EXPECT_EQ(pc.cursor_col(), 10);
}

TEST_F(DirsTest, UpFromTheFirstSlotGoesToTheLastAndOnWraps) {
    // Up on 01 edits 15; Enter on 15 edits 01; Shift-Tab from 01 edits 15 again.
    EXPECT_TRUE(run_all({key_up, 'x', key_enter, 'y', key_shift_tab, 'z', key_down, key_esc, key_enter}));
    EXPECT_EQ(memory_slot(14).substr(0, 4), "\\ZX ");  // z typed over the X
    EXPECT_EQ(memory_slot(0).substr(0, 3), "\\Y ");
    EXPECT_EQ(memory_slot(1).substr(0, 3), "   ");
    EXPECT_TRUE(same(file_record(), record));  // Esc saves nothing
}

TEST_F(DirsTest, DriveFormIsCompletedOnLeavingTheField) {
    std::vector<int> keys;
    for (char c : std::string("c:account")) keys.push_back(c);
    keys.push_back(key_tab);
    for (char c : std::string("books")) keys.push_back(c);
    keys.push_back(key_tab);
    screen_after(keys);
    EXPECT_EQ(pc.text(5, 11, 12), "C:\\ACCOUNT  ");
    EXPECT_EQ(pc.attr(5, 11), (screen_bg | screen_fg) >> 8);
    EXPECT_EQ(pc.text(6, 11, 8), "\\BOOKS  ");
    EXPECT_EQ(memory_slot(0), "C:\\ACCOUNT" + std::string(51, ' '));
}

// After a slot is left its row shows what a commit would store: its text,
// then blanks to the end of the field; nothing of the text it had before.
struct EditedRow {
    const char* name;
    std::string before;
    std::vector<int> keys;
    std::string row;  // columns 11-71
};

class EditedSlotRow : public DirsTest, public ::testing::WithParamInterface<EditedRow> {};

TEST_P(EditedSlotRow, ShowsWhatACommitStores) {
    const EditedRow& c = GetParam();
    std::memcpy(record.acct_dir[0], c.before.c_str(), std::min<std::size_t>(c.before.size() + 1, 70));
    std::vector<int> keys = c.keys;
    keys.push_back(key_enter);  // leaves slot 01; slot 02 waits
    screen_after(keys);
    EXPECT_EQ(pc.text(5, 11, 61), c.row + std::string(61 - c.row.size(), ' '));
    EXPECT_EQ(pc.attr(5, 11), (screen_bg | screen_fg) >> 8);
    EXPECT_EQ(pc.attr(5, 70), (screen_bg | screen_fg) >> 8);
}

std::vector<int> dels_then(int dels, const std::string& text) {
    std::vector<int> keys(static_cast<std::size_t>(dels), key_del);
    for (char ch : text) keys.push_back(ch);
    return keys;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditedSlotRow,
    ::testing::Values(
        EditedRow{"LongPathEditedShort", "C:\\" + std::string(66, 'Q'), dels_then(60, "c:short"), "C:\\SHORT"},
        EditedRow{"DeletionsInAFullField", "C:\\DATA\\" + std::string(52, 'B'),
                  [] {
                      std::vector<int> keys(8, key_right);
                      keys.insert(keys.end(), 4, key_del);
                      return keys;
                  }(),
                  "C:\\DATA\\" + std::string(48, 'B')},
        EditedRow{"BackspaceNearTheEndOfAFullField", "C:\\" + std::string(57, 'Z'),
                  [] {
                      std::vector<int> keys(59, key_right);
                      keys.push_back(key_backspace);
                      return keys;
                  }(),
                  "C:\\" + std::string(56, 'Z')},
        EditedRow{"TabShownAsTheCommitsBlank", "C:\\X\tY", {}, "C:\\X Y"},
        EditedRow{"FullFieldWithItsBackslash", "", dels_then(0, "c:" + std::string(58, 'a')),
                  "C:\\" + std::string(58, 'A')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirsTest, HelpKeysEditTheSameSlotAgain) {
    write_help_file("cre_acct_dirs");
    for (int help : {key_alt_h, key_alt_f1}) {
        SCOPED_TRACE(help);
        std::string screen = screen_after({help});
        EXPECT_TRUE(shows(screen, "Help on cre_acct_dirs")) << screen;
        EXPECT_TRUE(run_all({help, key_esc, 'q', key_esc, key_enter}));
        EXPECT_EQ(memory_slot(0).substr(0, 3), "\\Q ");
        EXPECT_EQ(memory_slot(1).substr(0, 3), "   ");
    }
}

TEST_F(DirsTest, F1CommitsEverySlotAs69CharactersAndANul) {
    SettingsRecord before = record;
    std::memcpy(record.acct_dir[0], ("C:\\" + std::string(66, 'A')).c_str(), 70);  // older and longer than the field
    set_slot(3, "C:\\X\tY\x80Z");
    std::memset(record.acct_dir[5], 'Q', 70);  // no NUL at all
    for (int leave : {key_f1, key_alt_x}) {
        SCOPED_TRACE(leave);
        EXPECT_TRUE(run_all({leave, key_enter}));
        SettingsRecord saved = file_record();
        for (int i = 0; i < dir_slots; ++i) {
            EXPECT_EQ(::strnlen(saved.acct_dir[i], 70), 69u) << i;
            EXPECT_EQ(saved.acct_dir[i][69], '\0') << i;
        }
        // The field handed back 60 characters; the 9 after them are blanks, not the old A's.
        EXPECT_EQ(std::string(saved.acct_dir[0], 69), "C:\\" + std::string(57, 'A') + std::string(9, ' '));
        EXPECT_EQ(std::string(saved.acct_dir[3], 69), slot_text("C:\\X Y Z"));
        EXPECT_EQ(std::string(saved.acct_dir[5], 69), std::string(69, 'Q'));
        // Nothing else in the record moves.
        std::memcpy(saved.acct_dir, before.acct_dir, sizeof saved.acct_dir);
        EXPECT_TRUE(same(saved, before));
    }
}

TEST_F(DirsTest, F2ReportsTheMissingDirectoryAsksAndMakesIt) {
    set_slot(0, "C:\\DATA\\NEW  ;second book");
    std::string screen = screen_after({key_f2});
    EXPECT_TRUE(shows(screen, "C:\\DATA\\NEW  does not exist      ")) << screen;
    EXPECT_TRUE(shows(screen, " ERROR "));

    screen = screen_after({key_f2, key_esc});
    EXPECT_TRUE(shows(screen, "Would you like to create C:\\DATA\\NEW [Y/N] ")) << screen;
    EXPECT_FALSE(fs::exists(drive_c / "Data" / "NEW"));

    EXPECT_TRUE(run_all({key_f2, key_esc, 'y', key_enter, key_esc, key_enter}));
    EXPECT_TRUE(fs::is_directory(drive_c / "Data" / "NEW"));  // made inside the existing Data
    EXPECT_FALSE(fs::exists(drive_c / "DATA"));
}

TEST_F(DirsTest, EscAtTheQuestionLeavesWithoutSaving) {
    set_slot(0, "C:\\DATA\\NEW  ;second book");
    // Esc at the question ends the screen: only the closing notice's Enter follows.
    EXPECT_TRUE(run_all({'x', key_up, key_f2, key_esc, key_esc, key_enter}));
    EXPECT_FALSE(fs::exists(drive_c / "Data" / "NEW"));
    EXPECT_TRUE(same(file_record(), record));
}

TEST_F(DirsTest, KeyEndingTheQuestionDrivesTheLoop) {
    set_slot(0, "C:\\NEWDIR");
    // F1 at the question commits.
    EXPECT_TRUE(run_all({key_f2, key_esc, 'y', key_f1, key_enter}));
    EXPECT_TRUE(fs::is_directory(drive_c / "NEWDIR"));
    EXPECT_EQ(std::string(file_record().acct_dir[0], 69), slot_text("C:\\NEWDIR"));
}

TEST_F(DirsTest, LevelsAreMadeOneByOne) {
    set_slot(1, "\\A\\B\\C");  // no drive: the current one, C
    set_slot(4, "D:\\X");      // no such drive
    start_with(record);
    pc.keys({key_f2, key_esc, 'Y', key_enter});  // slot 2: A, A\B, A\B\C made
    pc.keys({key_esc, 'Y', key_enter});          // slot 5: the drive does not exist
    std::string screen;
    EXPECT_FALSE(run(account_dirs_screen));
    screen = pc.screen_text();
    EXPECT_TRUE(fs::is_directory(drive_c / "A" / "B" / "C"));
    EXPECT_TRUE(shows(screen, "D:\\X directory is incorrect OR drive specified does not exist")) << screen;
}

TEST_F(DirsTest, SlashOrDoubledBackslashIsIncorrectForDosButStillMade) {
    set_slot(0, "C:\\DATA/SUB");
    start_with(record);
    pc.keys({key_f2, key_esc, 'Y', key_enter});
    EXPECT_FALSE(run(account_dirs_screen));
    EXPECT_TRUE(shows(pc.screen_text(), "C:\\DATA/SUB directory is incorrect for dos")) << pc.screen_text();
    start_with(record);
    pc.keys({key_f2, key_esc, 'Y', key_enter, key_esc, key_esc, key_enter});
    EXPECT_TRUE(run(account_dirs_screen));
    EXPECT_TRUE(fs::is_directory(drive_c / "Data" / "SUB"));
}

TEST_F(DirsTest, AllPresentShowsOnlyTheAcknowledgement) {
    set_slot(0, "C:\\DATA");
    set_slot(1, "c:\\data  ;lower case");
    set_slot(2, "\\DATA;no blanks");
    fs::create_directories(drive_c / "Data" / "Old");
    set_slot(3, "C:\\DATA\\OLD\\..\\OLD");
    std::string screen = screen_after({key_f2});
    const std::string done = " Directories have been verified and there were no errors ";
    EXPECT_EQ(pc.text(20, 3, static_cast<int>(done.size())), done);
    EXPECT_FALSE(shows(screen, " ERROR "));
    // Any key there goes on with the next slot; Esc leaves.
    EXPECT_TRUE(run_all({key_f2, key_enter, key_esc, key_enter}));
}

TEST_F(DirsTest, ShellErrorsAreReported) {
    struct Row {
        int err;
        const char* message;
    };
    const Row rows[] = {
        {ENOMEM, "Command.com: Not enough memory available to run"},
        {ENOENT, "Could not find command.com"},
        {EACCES, "Line Number = 795  Permission denied"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        start_with(record);
        pc.fail_call(platform::FileCall::spawn, pc.calls(platform::FileCall::spawn) + 1, r.err);
        pc.key(key_f3);
        EXPECT_FALSE(run(account_dirs_screen));
        EXPECT_TRUE(shows(pc.screen_text(), r.message)) << pc.screen_text();
        EXPECT_EQ(std::getenv("PROMPT"), std::string("Exit to Return-$p$g"));
    }
}

TEST_F(DirsTest, ShellRunsAndTheScreenIsDrawnAgain) {
    const char* old_shell = std::getenv("SHELL");
    std::string saved_shell = old_shell ? old_shell : "";
    ::setenv("SHELL", "/bin/true", 1);  // PATH holds no command.com here
    start_with(record);
    int restores = pc.video_restores;
    pc.keys({key_f3});
    EXPECT_FALSE(run(account_dirs_screen));
    ::setenv("SHELL", saved_shell.c_str(), 1);
    EXPECT_EQ(pc.video_restores, restores + 1);
    EXPECT_EQ(pc.text(2, 17, 35), "Setup Directories for your Accounts");
    // F3 moves on to the next slot.
    EXPECT_EQ(pc.attr(6, 11), (hilite_back | hilite_fore) >> 8);
}

}  // namespace
