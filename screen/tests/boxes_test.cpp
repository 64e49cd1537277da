// The ready-made boxes: the line list, the box of lines, the "Strike ENTER"
// notice, the error box with its keys and clicks, the wait box, and the
// save areas that let boxes nest.
#include "screen/boxes.h"

#include <string>
#include <vector>

#include "screen/help.h"
#include "screen_fixture.h"

namespace {

using screen_test::HelpFiles;
using screen_test::ScratchDir;
using screen_test::ScreenTest;

// One line-list case: the raw list is built with an explicit length, since its embedded NULs would
// cut short a plain literal's conversion, and the lines are the ones expected back.
struct ListCase {
    const char* name;
    std::string list;
    std::vector<std::string> lines;
};

class LineList : public ::testing::TestWithParam<ListCase> {};

TEST_P(LineList, Walks) {
    const ListCase& c = GetParam();
    const char* lines[max_list_lines];
    const int n = line_list_lines(c.list.c_str(), lines, max_list_lines);
    std::vector<std::string> got(lines, lines + n);
    EXPECT_EQ(got, c.lines);
}

// Lines end with NUL and the list ends with ~~; a second NUL in a row is skipped, and a tilde
// anywhere in a line ends the list before that line, so "c~d" and "cd~" both leave only "ab".
INSTANTIATE_TEST_SUITE_P(
    Table, LineList,
    ::testing::Values(ListCase{"TwoLines", std::string("ab\0cde\0~~", 9), {"ab", "cde"}},
                      ListCase{"PadByteSkipped", std::string("ab\0\0cde\0~~", 10), {"ab", "cde"}},
                      ListCase{"TildeInsideALineEndsTheList", std::string("ab\0c~d\0ef\0~~", 13), {"ab"}},
                      ListCase{"OnlyTheTerminator", std::string("~~", 2), {}},
                      ListCase{"TildeAtTheEndOfALine", std::string("ab\0cd~\0~~", 9), {"ab"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineListBound, StopsAtTheTableSize) {
    std::string list;
    for (int i = 0; i < 100; ++i) list += std::string("x") + std::string(1, '\0');
    list += "~~";
    const char* lines[max_list_lines];
    // A hundred lines give back only max_list_lines, the size of the table.
    EXPECT_EQ(line_list_lines(list.c_str(), lines, max_list_lines), max_list_lines);
}

using Boxes = ScreenTest;

TEST_F(Boxes, LinesBoxFitsItsLongestLine) {
    // Style 3 is the mixed frame, = across and | down; the inside is one column wider than the
    // longest line (3), so the box spans columns 10 to 15, and the shadow falls two columns right
    // and one row below.
    show_lines_box(5, 10, 0x7000, 3, 0x0100, 0x0400, 1, std::string("ab\0cde\0~~", 9).c_str(), nullptr, 0);
    const std::vector<std::string> expected = {
        "........",
        "+====+..",
        "|ab  |##",
        "|cde |##",
        "+====+##",
        "..######",
        "........",
    };
    EXPECT_EQ(picture(4, 10, 10, 17), expected);
    EXPECT_EQ(pc.attr(6, 11), 0x71);  // text: back | text_fore
    EXPECT_EQ(pc.attr(6, 13), 0x74);  // the rest of the inside has the frame's colours
    EXPECT_EQ(pc.attr(5, 10), 0x74);  // frame: back | frame_fore
}

TEST_F(Boxes, LinesBoxTitleIsCentred) {
    show_lines_box(2, 2, 0x1000, 1, 0x0700, 0x0700, 0, std::string("0123456789\0~~", 13).c_str(), " T ", 0x0E00);
    // The box spans columns 2 to 14, and the three-character title starts at column 8.
    EXPECT_EQ(picture(2, 2, 2, 14)[0], "+----- T ---+");
    EXPECT_EQ(pc.attr(2, 8), 0x1E);
    EXPECT_EQ(picture(4, 2, 4, 14)[0], "+-----------+");  // no shadow asked for
    // With shadow 0 the cell below the bottom frame keeps the backdrop.
    EXPECT_EQ(pc.cell(5, 5), screen_test::backdrop);
}

TEST_F(Boxes, LinesBoxStopsAtATilde) {
    show_lines_box(5, 10, 0x7000, 3, 0, 0, 0, std::string("ab\0c~d\0ef\0~~", 13).c_str(), nullptr, 0);
    // Only "ab" is boxed: the tilde in the second line ends the list.
    EXPECT_EQ(picture(5, 10, 8, 14), (std::vector<std::string>{"+===+", "|ab |", "+===+", "....."}));
}

TEST_F(Boxes, StrikeEnterIgnoresEscAndOtherClicks) {
    fill_pattern();
    const auto before = snapshot();
    // Esc, a click outside the box and an ordinary key are all taken without closing it; Enter
    // then closes it, and the restore gives the screen back cell for cell.
    pc.key(key_esc).click(1, 1).key('x');
    pc.key(key_enter);
    strike_enter_box(20, 20);
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Boxes, StrikeEnterPicture) {
    pc.key(key_esc);
    // When the scripted input runs dry the box is still waiting, so its picture can be read.
    EXPECT_THROW(strike_enter_box(10, 5), platform::ScriptDry);
    const std::vector<std::string> expected = {
        "+=============================+..",
        "|  Strike ENTER to continue   |##",
        "+=============================+##",
        "..###############################",
    };
    EXPECT_EQ(picture(10, 5, 13, 37), expected);
    EXPECT_EQ(pc.attr(11, 8), 0x24);
}

struct ClickCase {
    const char* name;
    int row, column;
    bool closes;
};

class StrikeEnterClicks : public ScreenTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(StrikeEnterClicks, OnlyTheBoxCloses) {
    const ClickCase& c = GetParam();
    pc.click(c.row, c.column);
    if (!c.closes) {
        EXPECT_THROW(strike_enter_box(10, 5), platform::ScriptDry);
    } else {
        strike_enter_box(10, 5);
        EXPECT_EQ(pc.cell(11, 8), screen_test::backdrop);
    }
}

// The box covers rows 10 to 12 and columns 5 to 35; a click anywhere in it closes it, while clicks
// on the shadow beside and below it, and on the row above, do not.
INSTANTIATE_TEST_SUITE_P(Table, StrikeEnterClicks,
                         ::testing::Values(ClickCase{"TopLeftCorner", 10, 5, true},
                                           ClickCase{"BottomRightCorner", 12, 35, true},
                                           ClickCase{"Text", 11, 10, true},
                                           ClickCase{"RightOfTheBox", 11, 36, false},
                                           ClickCase{"Shadow", 13, 10, false},
                                           ClickCase{"Above", 9, 10, false}),
                         [](const auto& info) { return std::string(info.param.name); });

const char message[] = "Number Required in this field";  // 29 characters

TEST_F(Boxes, ErrorBoxPictureAndBeep) {
    pc.key('x');
    // With a help key the bottom frame carries "[Esc]" and "[ALT-H Detail]", and the box sounds
    // one beep of 100 Hz for 75 ms.
    EXPECT_THROW(error_box(10, 5, message, "num_req"), platform::ScriptDry);
    const std::vector<std::string> expected = {
        "+============ ERROR ============+.....",
        "|  Number Required in this field|##...",
        "+===[Esc] [ALT-H Detail]========+##...",
        "..#################################...",
    };
    EXPECT_EQ(picture(10, 5, 13, 42), expected);
    EXPECT_EQ(pc.attr(10, 18), 0x4E);  // title in yellow
    EXPECT_EQ(pc.attr(11, 8), 0x41);   // message
    EXPECT_EQ(pc.attr(12, 9), 0x4F);   // hint in bright white
    EXPECT_EQ(pc.attr(10, 5), 0x42);   // frame
    ASSERT_EQ(pc.beeps.size(), 1u);
    EXPECT_EQ(pc.beeps[0].frequency, 100);
    EXPECT_EQ(pc.beeps[0].duration, 75u);
}

struct ErrorKeyCase {
    const char* name;
    std::vector<std::vector<int>> events;  // each inner list: keys arriving at once
};

class ErrorBoxCloses : public ScreenTest, public ::testing::WithParamInterface<ErrorKeyCase> {};

TEST_P(ErrorBoxCloses, AndRestores) {
    fill_pattern();
    const auto before = snapshot();
    for (const auto& keys : GetParam().events) {
        platform::HeadlessPc& p = pc;
        // Two keys go in through keys_at_once, so they are waiting together when the box reads
        // them.
        if (keys.size() == 1) p.key(keys[0]);
        else if (keys.size() == 2) p.keys_at_once({keys[0], keys[1]});
    }
    error_box(10, 5, message, nullptr);
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(snapshot(), before);
}

// Keys other than Esc and Enter are dropped, and so are Alt-H and Alt-F1 with no help key; of keys
// waiting together only the last counts, so "x" after Esc is lost and Esc after Enter closes.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorBoxCloses,
    ::testing::Values(ErrorKeyCase{"Esc", {{key_esc}}}, ErrorKeyCase{"Enter", {{key_enter}}},
                      ErrorKeyCase{"OtherKeysDropped", {{'a'}, {key_f1}, {key_esc}}},
                      ErrorKeyCase{"AltHWithoutAKeyDropped", {{key_alt_h}, {key_alt_f1}, {key_enter}}},
                      ErrorKeyCase{"LastOfWaitingKeysCounts", {{key_esc, 'x'}, {key_enter, key_esc}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Boxes, ErrorBoxClickOnEscCloses) {
    // Row 12 is the bottom frame, and "[Esc]" starts at column 9.
    pc.click(12, 9);
    error_box(10, 5, message, nullptr);
    EXPECT_TRUE(pc.script_done());
}

TEST_F(Boxes, ErrorBoxOtherClicksAreDropped) {
    // The frame beside "[Esc]", "[ALT-H Detail]" without a help key, the message row.
    pc.click(12, 8).click(12, 14).click(12, 20).click(11, 9).key(key_esc);
    error_box(10, 5, message, nullptr);
    EXPECT_TRUE(pc.script_done());
}

// Alt-X ends the run through Terminated with status 1, and before that restores the video mode
// once and shows the cursor that was hidden at the start.
TEST_F(Boxes, AltXEndsTheProgramWithStatusOne) {
    set_cursor_visible(0);
    pc.key(key_alt_x);
    try {
        error_box(10, 5, message, "num_req");
        FAIL() << "error_box returned";
    } catch (const platform::Terminated& t) {
        EXPECT_EQ(t.status, 1);
    }
    EXPECT_EQ(pc.video_restores, 1);
    EXPECT_TRUE(pc.cursor_visible());
}

TEST_F(Boxes, ShortMessageRestoresWhatTheHintCovered) {
    // "Short" makes the box narrower than the hint line, so what the hint drew must come back too
    // for the screen to match.
    fill_pattern();
    const auto before = snapshot();
    pc.key(key_esc);
    error_box(10, 5, "Short", nullptr);
    EXPECT_EQ(snapshot(), before);
}

class ErrorBoxHelp : public ScreenTest {
protected:
    ScratchDir dir;
    void SetUp() override {
        ScreenTest::SetUp();
        // The error box here uses num_req, and the printer error box uses pr_error.
        HelpFiles()
            .page("num_req", {"Only digits, a sign and a point go here."})
            .page("pr_error", {"Switch the printer on and load paper."})
            .write(dir.path());
    }
};

// Esc first closes the help window and hands control back to the error box, which the second Esc
// closes.
TEST_F(ErrorBoxHelp, AltHOpensTheTopicAndComesBack) {
    fill_pattern();
    const auto before = snapshot();
    pc.key(key_alt_h);
    pc.key(key_esc);  // closes the help window
    pc.key(key_esc);  // closes the error box
    error_box(10, 5, message, "num_req");
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ErrorBoxHelp, HelpWindowStandsOverTheBox) {
    pc.key(key_alt_f1);
    // Alt-F1 opens the topic as Alt-H does; the topic's first line appears at row 5, column 4.
    EXPECT_THROW(error_box(10, 5, message, "num_req"), platform::ScriptDry);
    EXPECT_EQ(pc.text(5, 4, 40), "Only digits, a sign and a point go here.");
}

TEST_F(ErrorBoxHelp, ClickOnDetailOpensHelp) {
    // Row 12, column 20 falls on "[ALT-H Detail]".
    pc.click(12, 20);
    EXPECT_THROW(error_box(10, 5, message, "num_req"), platform::ScriptDry);
    EXPECT_EQ(pc.text(5, 4, 40), "Only digits, a sign and a point go here.");
}

TEST_F(ErrorBoxHelp, NestedBoxesEachRestoreTheirOwnBackground) {
    // Error box -> help -> F7 with the printer not ready -> printer error box
    // -> its help -> back out one by one.
    const std::uint16_t lpt1 = 1;
    // Port 1 with DOSLPT1 unset makes printer_ready answer 0, so F7 in the help window raises the
    // printer error box.
    printer_port_setting = &lpt1;
    ::unsetenv("DOSLPT1");
    fill_pattern();
    const auto before = snapshot();
    pc.key(key_alt_h);   // help on num_req
    pc.key(key_f7);      // print: the printer is not ready
    pc.key(key_alt_h);   // help on pr_error from the printer error box
    pc.key(key_esc);     // closes that help
    pc.key(key_esc);     // closes the printer error box, and with it the first help
    pc.key(key_esc);     // closes the first error box
    error_box(10, 5, message, "num_req");
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(snapshot(), before);
    // One beep comes from each of the two error boxes.
    EXPECT_EQ(pc.beeps.size(), 2u);
}

TEST_F(Boxes, PleaseWaitPictureAndRemoval) {
    fill_pattern();
    const auto before = snapshot();
    // please_wait(0) puts back what please_wait(1) saved, even over text drawn on the box in the
    // meantime.
    please_wait(1);
    put_text(12, 35, 0, 0x0700, "drawn over the box");
    please_wait(0);
    EXPECT_EQ(snapshot(), before);

    pc.fill(screen_test::backdrop);
    please_wait(1);
    const std::vector<std::string> expected = {
        "+=============================+..",
        "H                             H##",
        "H         PLEASE WAIT         H##",
        "H                             H##",
        "H                             H##",
        "+=============================+##",
        "..###############################",
    };
    // The box spans rows 10 to 15 and columns 30 to 60, with PLEASE WAIT on row 12, the second of
    // its four inside rows.
    EXPECT_EQ(picture(10, 30, 16, 62), expected);
    EXPECT_EQ(pc.attr(12, 40), 0x47);
    please_wait(0);
}

TEST_F(Boxes, PleaseWaitBoxesNest) {
    fill_pattern();
    const auto before = snapshot();
    // Each please_wait(1) saves its own background and each please_wait(0) restores the latest
    // one, so the inner removal brings back the changed screen and the outer one the first; a
    // third removal with nothing saved leaves the screen alone.
    please_wait(1);
    put_text(12, 40, 0, 0x0700, "changed");
    const auto changed = snapshot();
    please_wait(1);
    please_wait(0);
    EXPECT_EQ(snapshot(), changed);
    please_wait(0);
    EXPECT_EQ(snapshot(), before);
    please_wait(0);  // nothing left to remove
    EXPECT_EQ(snapshot(), before);
}

struct PrinterCase {
    const char* name;
    int port;          // 0: no setting handed over
    const char* lpt1;  // DOSLPT1, or null for unset
    int ready;
};

class PrinterReady : public ScreenTest, public ::testing::WithParamInterface<PrinterCase> {
protected:
    ScratchDir dir;
};

TEST_P(PrinterReady, AnswersForThePort) {
    const PrinterCase& c = GetParam();
    const std::uint16_t port = static_cast<std::uint16_t>(c.port);
    // A port of 0 hands over no setting at all and leaves the pointer null.
    printer_port_setting = c.port ? &port : nullptr;
    if (c.lpt1) ::setenv("DOSLPT1", c.lpt1, 1);
    else ::unsetenv("DOSLPT1");
    ::unsetenv("DOSLPT2");
    EXPECT_EQ(printer_ready(), c.ready);
    ::unsetenv("DOSLPT1");
}

// For LPT1 the answer is 1 when DOSLPT1 names a device or a new file, and 0 when it is unset,
// empty or under a missing directory; LPT2 with no DOSLPT2 gives 0 despite DOSLPT1; ports 3 to 5
// and no setting give -1 whatever DOSLPT1 holds.
INSTANTIATE_TEST_SUITE_P(Table, PrinterReady,
                         ::testing::Values(PrinterCase{"Lpt1WithoutADevice", 1, nullptr, 0},
                                           PrinterCase{"Lpt1EmptyName", 1, "", 0},
                                           PrinterCase{"Lpt1DevNull", 1, "/dev/null", 1},
                                           PrinterCase{"Lpt1NewFile", 1, "printer.out", 1},
                                           PrinterCase{"Lpt1InAMissingDirectory", 1, "nodir/printer.out", 0},
                                           PrinterCase{"Lpt2WithoutADevice", 2, "/dev/null", 0},
                                           PrinterCase{"Com1", 3, "/dev/null", -1},
                                           PrinterCase{"Com2", 4, nullptr, -1},
                                           PrinterCase{"NoPrinter", 5, nullptr, -1},
                                           PrinterCase{"Unset", 0, "/dev/null", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
