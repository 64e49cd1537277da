// The program as a whole on the headless PC: the main menu's cells, help for
// each item, the ways out with and without the shut-down, and start-up
// failures. A run is stopped either by the program ending (its status) or by
// the script running dry while the program waits, which leaves the screen as
// the user would see it at that moment.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fixture.h"
#include "screen/criterr.h"
#include "screen/screen.h"
#include "setup/setup.h"

namespace {

// Every test that writes help files writes all eight topics, so each menu item and the
// internal-error box find their own text.
const std::vector<std::string> all_help_keys = {"set_colors",    "set_printer",   "set_def_acct", "set_acct_dirs",
                                                "set_chk_print", "set_num_lock",  "set_exit",     "int_error"};

// The seven menu rows as drawn, each 27 characters wide, compared from column 21 of rows 3 to 9.
const char* const item_texts[7] = {
    "         Colors            ", "         Printer           ", "     Default Account       ",
    "    Account Directories    ", "     Check Printing        ", "      Num Lock Key         ",
    "          Exit             ",
};

// Each test queues keys on the headless PC and then runs the whole program with one of the two
// runners below.
class Program : public SetupWorld {
protected:
    // Runs the program to its end: the exit status.
    int run() {
        try {
            // A normal end returns the status; an end through the platform arrives as Terminated
            // carrying its status, so both give the same kind of result.
            return run_setup();
        } catch (const platform::Terminated& t) {
            return t.status;
        }
    }

    // Runs the program until it waits for input the script does not hold.
    void run_until_waiting() {
        // ScriptDry is the expected outcome here: the program is waiting with no keys left, and
        // the screen stays as the user would see it. A return or a Terminated means it ended too
        // early.
        try {
            run_setup();
            ADD_FAILURE() << "the program ended";
        } catch (const platform::ScriptDry&) {
        } catch (const platform::Terminated& t) {
            ADD_FAILURE() << "the program ended with status " << t.status;
        }
    }

    void settings_file(const Bytes& data) { write_file(work / "setup.dbt", data); }
    // The content is never read back; the tests only check whether the file survives the run.
    void sorted_file(const char* name = "sorted.dbb") { write_file(work / name, Bytes(134 * 3, 'r')); }

    // The item highlighted in the main menu (0 when none is).
    int highlighted() const {
        // The highlight words keep the attribute in their high byte. For example, a combined
        // 0x7400 gives the attribute 0x74 that the first menu row shows.
        const std::uint8_t hilite = static_cast<std::uint8_t>((hilite_back | hilite_fore) >> 8);
        int found = 0;
        for (int i = 1; i <= 7; ++i) {
            // Columns 21 and 47 are the two ends of an item's 27 cells on row 2+i. A second
            // matching row sets found to -1, so a double highlight never reads as a single item.
            if (pc->attr(2 + i, 21) == hilite && pc->attr(2 + i, 47) == hilite) found = found ? -1 : i;
        }
        return found;
    }
};

TEST_F(Program, MainMenuIsDrawnInTheRecordColours) {
    settings_file(record_bytes(colour_record()));
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);

    // The whole screen in a double frame of the screen colours.
    EXPECT_EQ(pc->cell(1, 1), 0x1FC9);
    // A cell packs the attribute in its high byte and the character in its low byte. Here 0x1F
    // comes from the record's screen colours, 0x1000 | 0x0F00, shifted down.
    EXPECT_EQ(pc->cell(25, 80), 0x1FBC);
    EXPECT_EQ(pc->attr(12, 5), 0x1F);
    // The menu: frame rows 2-10, columns 20-49, style 3, with its shadow.
    EXPECT_EQ(pc->cell(2, 20), 0x30D5);
    EXPECT_EQ(pc->cell(10, 49), 0x30BE);
    EXPECT_EQ(pc->text(2, 28, 14), " Setup   Menu ");
    EXPECT_EQ(pc->attr(2, 28), 0x30);
    EXPECT_EQ(pc->text(10, 22, 5), "[Esc]");
    // Zero cells right of the frame and one row below it are the menu's shadow.
    EXPECT_EQ(pc->cell(5, 50), 0);
    EXPECT_EQ(pc->cell(11, 51), 0);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(pc->text(3 + i, 21, 27), item_texts[i]);
        // Only the first row carries the highlight 0x74. The rest use the record's menu colours,
        // 0x3000 | 0x0000, which give 0x30.
        EXPECT_EQ(pc->attr(3 + i, 21), i == 0 ? 0x74 : 0x30);
    }
    EXPECT_EQ(highlighted(), 1);
    // Where the settings file was found.
    EXPECT_EQ(pc->text(20, 35, 11), "< File =   ");
    // The path between the two marks depends on the temporary directory, so only its closing text
    // is searched for.
    EXPECT_NE(pc->row_text(20).find("setup.dbt >"), std::string::npos);
    EXPECT_EQ(pc->attr(20, 35), 0x1F);
}

// A deep directory makes the banner shorten; the frame's right edge stays.
TEST_F(Program, LongDirectoryKeepsTheFrameWhole) {
    const fs::path deep = work / "a_rather_long_directory_name" / "another_long_directory_name";
    fs::create_directories(deep);
    fs::current_path(deep);
    write_file(deep / "setup.dbt", record_bytes(colour_record()));
    run_until_waiting();
    EXPECT_EQ(pc->text(20, 35, 11), "< File =   ");
    // The shortened banner ends at column 79 (68 + 12 - 1), leaving column 80 for the frame's edge
    // character.
    EXPECT_EQ(pc->text(20, 68, 12), "/setup.dbt >");
    EXPECT_EQ(pc->cell(20, 80), 0x1FBA);
}

TEST_F(Program, StartUpHandsOverTheAdapterColoursAndHooks) {
    SettingsRecord r = colour_record();
    r.printer_port = 5;
    settings_file(record_bytes(r));
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);

    // Video mode 3 gives the colour segment and colour defaults, while the help colours come from
    // the record.
    EXPECT_EQ(video_segment, 0xB800);
    EXPECT_EQ(label_fg, 0x0000);
    EXPECT_EQ(alert_fg, 0x0700);
    EXPECT_EQ(help_bg, 0x2000);
    EXPECT_EQ(help_fg, 0x0F00);
    EXPECT_EQ(info_fg, 0x0100);
    // The handed-over pointer must read the port stored in the record, 5 here.
    ASSERT_NE(printer_port_setting, nullptr);
    EXPECT_EQ(*printer_port_setting, 5);
    EXPECT_EQ(pc->critical_handler(), &critical_error_handler);
}

TEST_F(Program, MonochromeDrawsInFixedColoursAndLeavesTheRecordAlone) {
    use_machine(7);
    SettingsRecord r = colour_record();
    r.screen_bg = 0x4000, r.screen_fg = 0x0E00, r.menu_bg = 0x1000, r.menu_fg = 0x0B00;
    const Bytes file = record_bytes(r);
    settings_file(file);
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);

    // Mode 7 gives the monochrome segment and fixed attributes 0x07 and 0x70, whatever colours the
    // record asks for.
    EXPECT_EQ(video_segment, 0xB000);
    EXPECT_EQ(label_fg, 0x0700);
    EXPECT_EQ(alert_fg, 0x0F00);
    EXPECT_EQ(help_bg, 0x7000);
    EXPECT_EQ(help_fg, 0x0000);
    EXPECT_EQ(pc->attr(1, 1), 0x07);
    EXPECT_EQ(pc->attr(2, 20), 0x70);
    EXPECT_EQ(pc->attr(4, 21), 0x70);
    EXPECT_EQ(pc->attr(3, 21), 0x07);  // the highlight of a monochrome adapter
    // The fixed colours are never written back, so the file comes back byte for byte.
    EXPECT_EQ(read_file(work / "setup.dbt"), file);
}

TEST_F(Program, AllZeroRecordIsAccepted) {
    settings_file(Bytes(sizeof(SettingsRecord), 0));
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(pc->text(2, 28, 14), " Setup   Menu ");
    // The highlight does not come from the record, so it stays 0x74. Menu rows take the record's
    // zeros.
    EXPECT_EQ(pc->attr(3, 22), 0x74);
    EXPECT_EQ(pc->attr(4, 22), 0x00);  // black on black, as the record says
}

// ---- help ---------------------------------------------------------------------

struct HelpCase {
    int item;
    int key;
    const char* topic;
};

class MenuHelp : public Program, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(MenuHelp, ShowsTheTopicOfTheHighlightedItemAndComesBack) {
    const HelpCase c = GetParam();
    settings_file(record_bytes(colour_record()));
    write_help(path_dir, all_help_keys);
    // The keys are queued once for each run, because use_machine makes a fresh machine with an
    // empty script.
    auto to_help = [&] {
        for (int i = 1; i < c.item; ++i) pc->key(key_down);
        pc->key(c.key);
    };
    to_help();
    run_until_waiting();
    EXPECT_EQ(pc->text(4, 29, 14), "  Help Screen ");
    // Row 5, from column 4, holds the topic line that write_help stored as "Help on <key>".
    EXPECT_EQ(pc->text(5, 4, 8 + static_cast<int>(std::string(c.topic).size())), std::string("Help on ") + c.topic);
    EXPECT_EQ(pc->attr(5, 4), 0x2F);  // the record's help colours

    // The second run closes help with Esc and then runs dry back at the menu, which must still
    // highlight the same item.
    use_machine(3);
    to_help();
    pc->key(key_esc);
    run_until_waiting();
    EXPECT_EQ(pc->text(4, 29, 14).find("Help Screen"), std::string::npos);
    EXPECT_EQ(highlighted(), c.item);
}

INSTANTIATE_TEST_SUITE_P(Items, MenuHelp,
                         ::testing::Values(HelpCase{1, key_alt_h, "set_colors"}, HelpCase{2, key_alt_h, "set_printer"},
                                           HelpCase{3, key_alt_f1, "set_def_acct"},
                                           HelpCase{4, key_alt_h, "set_acct_dirs"},
                                           HelpCase{5, key_alt_h, "set_chk_print"},
                                           HelpCase{6, key_alt_f1, "set_num_lock"},
                                           HelpCase{7, key_alt_h, "set_exit"}),
                         [](const auto& info) { return std::string(info.param.topic); });

// ---- ways out -----------------------------------------------------------------

struct EndCase {
    const char* name;
    std::vector<int> keys;
    bool click_esc;
};

class Ending : public Program, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ending, WritesTheRecordAndDeletesTheSortedFile) {
    const EndCase& c = GetParam();
    // Ten bytes, shorter than a record. The program still starts on them, and at the end it writes
    // a full record back.
    const Bytes ten = {0x00, 0x10, 0x00, 0x0F, 0x00, 0x30, 0x00, 0x00, 0x00, 0x70};
    settings_file(ten);
    sorted_file();
    for (int k : c.keys) pc->key(k);
    // Row 10, column 24 falls inside the "[Esc]" label drawn at columns 22 to 26.
    if (c.click_esc) pc->click(10, 24);
    ASSERT_EQ(run(), 0);

    // The written file is the record's full size: the ten bytes first, then zeros.
    Bytes expected(sizeof(SettingsRecord), 0);
    std::copy(ten.begin(), ten.end(), expected.begin());
    EXPECT_EQ(read_file(work / "setup.dbt"), expected);
    EXPECT_FALSE(fs::exists(work / "sorted.dbb"));
    // These are the signs of the shut-down: one video restore, the cursor shown, mouse reporting
    // off, and at least one sync.
    EXPECT_EQ(pc->video_restores, 1);
    EXPECT_TRUE(pc->cursor_visible());
    EXPECT_FALSE(pc->mouse_reporting);
    EXPECT_GE(pc->calls(platform::FileCall::sync), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, Ending,
                         ::testing::Values(EndCase{"Esc", {key_esc}, false},
                                           EndCase{"ExitItem", {key_up, key_enter}, false},
                                           EndCase{"ExitByLetter", {'e', key_enter}, false},
                                           EndCase{"ExitByF7", {key_f7}, false},
                                           EndCase{"AltX", {key_alt_x}, false},
                                           EndCase{"ClickOnEsc", {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, MenuHighlightsTheItemLastHighlightedInAScreen) {
    settings_file(record_bytes(colour_record()));
    // Printer, then its fifth port " NO Printer, output to file prt.txt", then the notice.
    pc->keys({key_down, key_enter, key_down, key_down, key_down, key_down, key_enter, key_enter});
    run_until_waiting();
    EXPECT_EQ(pc->text(2, 28, 14), " Setup   Menu ");
    // The Printer screen's last highlight was its fifth port, so the menu comes back on item 5 and
    // not on Printer, item 2.
    EXPECT_EQ(highlighted(), 5);

    use_machine(3);
    // The same keys plus a final Esc end the run, so the saved port can be read from the file.
    pc->keys({key_down, key_enter, key_down, key_down, key_down, key_down, key_enter, key_enter, key_esc});
    ASSERT_EQ(run(), 0);
    SettingsRecord r;
    const Bytes file = read_file(work / "setup.dbt");
    ASSERT_EQ(file.size(), sizeof r);
    std::memcpy(&r, file.data(), sizeof r);
    EXPECT_EQ(r.printer_port, 5);
}

TEST_F(Program, SortedFileIsFoundWhateverItsCase) {
    settings_file(record_bytes(colour_record()));
    sorted_file("SORTED.DBB");
    // Only the name's case is ignored. A file with another extension is left in place.
    write_file(work / "sorted.dbx", Bytes{1});
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(work / "SORTED.DBB"));
    EXPECT_TRUE(fs::exists(work / "sorted.dbx"));
}

TEST_F(Program, AltXInAnErrorBoxEndsWithoutTheShutDown) {
    // No help files: ALT-H opens the error box that says so.
    const Bytes ten(10, 0x11);
    settings_file(ten);
    sorted_file();
    pc->key(key_alt_h);
    run_until_waiting();
    EXPECT_NE(pc->screen_text().find("help.dbb cannot be found"), std::string::npos);

    use_machine(3);
    pc->keys({key_alt_h, key_alt_x});
    // ALT-X in the box ends with status 1 and skips the shut-down: the short file is not grown and
    // the sorted file stays.
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read_file(work / "setup.dbt"), ten);
    EXPECT_TRUE(fs::exists(work / "sorted.dbb"));
}

TEST_F(Program, LongerFileKeepsItsTail) {
    // The file is longer than a record, and the bytes past the record must survive the write-back
    // untouched.
    const Bytes file = patterned(2000);
    settings_file(file);
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_file(work / "setup.dbt"), file);
}

TEST_F(Program, FullRecordWithReservedBytesIsWrittenBackUnchanged) {
    const Bytes file = patterned(sizeof(SettingsRecord));
    settings_file(file);
    write_help(path_dir, all_help_keys);
    // Help is opened on two items and then closed, so the reserved bytes pass through help windows
    // and the exit unchanged.
    pc->keys({key_alt_h, key_esc, key_down, key_alt_f1, key_esc, key_esc});
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_file(work / "setup.dbt"), file);
}

TEST_F(Program, SettingsFileOnlyAlongPathIsUsedInPlace) {
    // A file found only along PATH is updated there and grown to a full record. The banner then
    // opens with "[ File = " instead of "< File =   ".
    write_file(path_dir / "setup.dbt", Bytes(10, 0));
    sorted_file();
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(work / "setup.dbt"));
    EXPECT_EQ(fs::file_size(path_dir / "setup.dbt"), sizeof(SettingsRecord));
    // The sorted file in the working directory is still deleted.
    EXPECT_FALSE(fs::exists(work / "sorted.dbb"));
    EXPECT_EQ(pc->text(20, 35, 9), "[ File = ");
}

TEST_F(Program, SettingsFileInCapitalsIsFound) {
    write_file(work / "SETUP.DBT", Bytes(10, 0));
    pc->key(key_esc);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(fs::file_size(work / "SETUP.DBT"), sizeof(SettingsRecord));
}

TEST_F(Program, MissingSettingsFileIsReportedOnTheConsole) {
    // A file with a near name does not count as the settings file.
    write_file(work / "setup.dbx", Bytes(10, 0));
    testing::internal::CaptureStdout();
    const int status = run();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out,
              "\n\nsetup.dbt cannot be found, set path to ostrel.exe directory\n"
              "To make a fresh one here: setupdbt new setup.dbt\n");
    // The program ends before drawing, so every cell stays zero.
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(pc->cell(r, c), 0) << r << "," << c;
}

// ---- internal errors --------------------------------------------------------------

struct StartFailure {
    const char* name;
    platform::FileCall call;
    int err;
    const char* text;
};

class StartUpFailure : public Program, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartUpFailure, ReportsTheSiteAndEndsWithStatusOne) {
    const StartFailure& c = GetParam();
    const Bytes ten(10, 0x22);
    settings_file(ten);
    sorted_file();
    write_help(path_dir, all_help_keys);
    // The chosen file call is made to fail with the given error number. The box then names the
    // site and the system's text for that number.
    pc->fail_call(c.call, 1, c.err);
    run_until_waiting();
    // The message line of the error box starts at row 11, column 13.
    EXPECT_EQ(pc->text(11, 13, static_cast<int>(std::string(c.text).size())), c.text);

    // Help from the box before the colours are loaded: black on light grey.
    use_machine(3);
    pc->fail_call(c.call, 1, c.err);
    pc->key(key_alt_h);
    run_until_waiting();
    EXPECT_EQ(pc->text(5, 4, 17), "Help on int_error");
    // Help from this box appears before the record's colours are loaded, so it uses 0x70 rather
    // than the help colours.
    EXPECT_EQ(pc->attr(5, 4), 0x70);
    EXPECT_EQ(pc->attr(4, 3), 0x70);

    use_machine(3);
    pc->fail_call(c.call, 1, c.err);
    // The first Esc closes help and the second closes the box. The run then ends with status 1 and
    // no shut-down, so the files stay as they were.
    pc->keys({key_alt_h, key_esc, key_esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read_file(work / "setup.dbt"), ten);
    EXPECT_TRUE(fs::exists(work / "sorted.dbb"));
}

INSTANTIATE_TEST_SUITE_P(
    Sites, StartUpFailure,
    ::testing::Values(StartFailure{"Open", platform::FileCall::open, EACCES, "Line Number = 955  Permission denied"},
                      StartFailure{"Read", platform::FileCall::read, EISDIR, "Line Number = 960  Is a directory"},
                      StartFailure{"Unknown", platform::FileCall::open, 4000, "Line Number = 955  Unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, FailedReloadEndsWithoutTheShutDown) {
    const Bytes ten(10, 0x33);
    settings_file(ten);
    sorted_file();
    // Unlike the start-up cases, this failure is armed with 2, so the first read still succeeds
    // and the menu comes up. Enter then leads to the failing read.
    pc->fail_call(platform::FileCall::read, 2, EBADF);
    pc->key(key_enter);
    run_until_waiting();
    EXPECT_EQ(pc->text(11, 13, 37), "Line Number = 87  Bad file descriptor");

    use_machine(3);
    pc->fail_call(platform::FileCall::read, 2, EBADF);
    pc->keys({key_enter, key_esc});
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(read_file(work / "setup.dbt"), ten);
    EXPECT_TRUE(fs::exists(work / "sorted.dbb"));
    // No video restore shows that the shut-down never ran.
    EXPECT_EQ(pc->video_restores, 0);
}

}  // namespace
