// The help viewer: gathering topics from the two files' bytes (prefix
// match, topics that continue each other, damaged files), the window, its
// keys and clicks, the timed window, and F7 printing.
#include "screen/help.h"

#include <cerrno>
#include <string>
#include <vector>

#include "screen/boxes.h"
#include "screen_fixture.h"

namespace {

using screen_test::HelpFiles;
using screen_test::ScratchDir;
using screen_test::ScreenTest;

// The gathered lines with their trailing blanks cut, up to the last non-blank one.
std::vector<std::string> text_of(const HelpPage& page) {
    // Each gathered line must be exactly 63 cells wide. The check runs once per line, so a wrong
    // width is reported once for every line. Trailing blanks are then cut so that expectations can
    // be written as short strings.
    std::vector<std::string> lines;
    for (const auto& line : page.lines) {
        std::string s(line);
        EXPECT_EQ(s.size(), 63u);
        // On an all-blank line find_last_not_of returns npos, and npos + 1 wraps to zero, so erase
        // empties the line instead of throwing.
        s.erase(s.find_last_not_of(' ') + 1);
        lines.push_back(s);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Hands both in-memory file images built by HelpFiles straight to gather_help, so the gathering
// tests never touch the disk.
HelpPage gather(const HelpFiles& files, const char* key) { return gather_help(files.index, files.text, key); }

TEST(GatherHelp, OnePage) {
    HelpFiles files;
    files.page("set_colors", {"Colours of the screens.", "", "Pick a pair."});
    const HelpPage page = gather(files, "set_colors");
    // The empty middle page line comes back as an empty string. last_line counts all three rows
    // because the page ends with a line feed.
    EXPECT_EQ(text_of(page), (std::vector<std::string>{"Colours of the screens.", "", "Pick a pair."}));
    EXPECT_EQ(page.last_line, 3);
}

TEST(GatherHelp, PrefixGathersEveryTopicThatBeginsWithTheKeyInIndexOrder) {
    HelpFiles files;
    files.page("no_dir", {"A directory is missing."})
        .page("set_exit", {"Leaving."})
        .page("no_dir_pth", {"A path is wrong."});
    // Only topics whose names begin with "no_dir" are collected, in index order. "set_exit" sits
    // between them and is skipped, and a blank row separates the two pages' text.
    EXPECT_EQ(text_of(gather(files, "no_dir")),
              (std::vector<std::string>{"A directory is missing.", "", "A path is wrong."}));
    EXPECT_EQ(gather(files, "no_dir").last_line, 3);
    // A longer key narrows the match to the one topic it prefixes.
    EXPECT_EQ(text_of(gather(files, "no_dir_pth")), (std::vector<std::string>{"A path is wrong."}));
    // "no_" prefixes both no_dir topics and yields the same three rows as "no_dir".
    EXPECT_EQ(text_of(gather(files, "no_")).size(), 3u);
}

TEST(GatherHelp, SecondTopicContinuesOnTheLineTheFirstLeftOff) {
    HelpFiles files;
    // The first topic ends after "second " with no line feed, so the second topic's "half" carries
    // on in the same row, giving "second half". The final line feed after "third" makes last_line
    // 3.
    files.topic("pair", "\r\nfirst\r\nsecond ").topic("pair_b", "half\r\nthird\r\n");
    EXPECT_EQ(text_of(gather(files, "pair")), (std::vector<std::string>{"first", "second half", "third"}));
    EXPECT_EQ(gather(files, "pair").last_line, 3);
}

TEST(GatherHelp, KeysThatMatchNothing) {
    HelpFiles files;
    files.page("no_dir", {"text"}).page("abcdefghijklmnopqrst", {"twenty"});
    // Matching is case-sensitive ("No_dir"). A key longer than the topic name fails ("no_dir_x",
    // and the 21-character key against the 20-character name), and the empty key gathers nothing
    // even though it prefixes every name.
    for (const char* key : {"No_dir", "no_dir_x", "", "abcdefghijklmnopqrstu", "zz"}) {
        const HelpPage page = gather(files, key);
        EXPECT_TRUE(text_of(page).empty()) << key;
        EXPECT_EQ(page.last_line, 0) << key;
    }
    // A null key gathers nothing as well, instead of failing.
    EXPECT_TRUE(text_of(gather(files, nullptr)).empty());
    // The twenty-character name still matches its exact key, so only the extra character kept the
    // longer key from matching.
    EXPECT_EQ(text_of(gather(files, "abcdefghijklmnopqrst")), (std::vector<std::string>{"twenty"}));
}

TEST(GatherHelp, TextBeforeTheFirstLineFeedIsOverwritten) {
    HelpFiles files;
    // The text before the first line feed lands on the first row, and "abc" after that line feed
    // is written over its first three cells.
    files.topic("k", "XXXXXXXX\nabc\nnext");
    const HelpPage page = gather(files, "k");
    EXPECT_EQ(text_of(page), (std::vector<std::string>{"abcXXXXX", "next"}));
    EXPECT_EQ(page.last_line, 1);  // no line feed after "next": the hint goes over it
}

TEST(GatherHelp, CarriageReturnsNulsAndTildesShowAsBlanks) {
    HelpFiles files;
    // The explicit length 11 keeps the embedded NUL; the plain literal would stop at "\na\rb".
    files.topic("k", std::string("\na\rb\0c~d\r\n", 11));
    EXPECT_EQ(text_of(gather(files, "k")), (std::vector<std::string>{"a b c d"}));
}

TEST(GatherHelp, TextPastTheLastColumnIsDropped) {
    HelpFiles files;
    // The 71-character row keeps its first 63 characters, and "next" still starts a row of its
    // own, so the dropped overflow does not swallow the line feed after it.
    files.page("k", {std::string(63, 'a') + "overflow", "next"});
    EXPECT_EQ(text_of(gather(files, "k")), (std::vector<std::string>{std::string(63, 'a'), "next"}));
}

TEST(GatherHelp, LinesPastTheSeventeenthAreDropped) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i) lines.push_back("line " + std::to_string(i));
    HelpFiles files;
    // "k2" also begins with "k", yet its "more" never appears, so the 17-row cap holds across
    // topics as well as within one.
    files.page("k", lines).page("k2", {"more"});
    const HelpPage page = gather(files, "k");
    const auto got = text_of(page);
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(got[16], "line 17");
    EXPECT_EQ(page.last_line, 17);  // the bottom frame, never further
}

TEST(GatherHelp, TheHintFollowsTheLastLineFeedUpToTheBottomFrame) {
    // For both 16 and 17 rows last_line equals the row count. 17 is the largest value it can take.
    for (int n : {16, 17}) {
        HelpFiles files;
        files.page("k", std::vector<std::string>(static_cast<std::size_t>(n), "text"));
        EXPECT_EQ(gather(files, "k").last_line, n);
        EXPECT_EQ(text_of(gather(files, "k")).size(), static_cast<std::size_t>(n));
    }
}

// A hand-built index image and text image, plus the rows that gathering "k" from them must give.
// name labels the generated test.
struct DamageCase {
    const char* name;
    std::string index;
    std::string text;
    std::vector<std::string> lines;
};

class DamagedHelp : public ::testing::TestWithParam<DamageCase> {};

// Whatever the damage, gathering must return only the listed rows, with last_line kept inside the
// window's 0 to 17.
TEST_P(DamagedHelp, GivesAWindowAndNoMore) {
    const DamageCase& c = GetParam();
    const HelpPage page = gather_help(c.index, c.text, "k");
    EXPECT_EQ(text_of(page), c.lines);
    EXPECT_GE(page.last_line, 0);
    EXPECT_LE(page.last_line, 17);
}

// Shared text image for the damage table. The sound index record gives it exactly this 14-byte
// length at offset 0.
const std::string block = std::string("\x02\x00\x00\nabc\n", 8) + std::string(6, '\x1A');  // 14 bytes

// Each case varies one field of a single "k" record or cuts a file short. Negative lengths, a
// nine-byte length, and offsets at or past the end gather nothing. A length far beyond the file
// shows only the bytes present. A text image cut to six bytes shows "ab". A cut record gathers
// nothing, but a cut record after a sound one leaves the sound one's text.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedHelp,
    ::testing::Values(
        DamageCase{"Sound", HelpFiles::record("k", 14, 0), block, {"abc"}},
        DamageCase{"NegativeLength", HelpFiles::record("k", -14, 0), block, {}},
        DamageCase{"MostNegativeLength", HelpFiles::record("k", 0x8000, 0), block, {}},
        DamageCase{"NineBytesShowNothing", HelpFiles::record("k", 9, 0), block, {}},
        DamageCase{"HugeLengthShowsWhatIsThere", HelpFiles::record("k", 32767, 0), block,
                   {"abc", std::string(6, '\x1A')}},
        DamageCase{"OffsetPastTheEnd", HelpFiles::record("k", 14, 14), block, {}},
        DamageCase{"LargestOffset", HelpFiles::record("k", 14, 0xFFFFFFFFL), block, {}},
        DamageCase{"BlockCutShort", HelpFiles::record("k", 14, 0), block.substr(0, 6), {"ab"}},
        DamageCase{"RecordCutShort", HelpFiles::record("k", 14, 0).substr(0, 27), block, {}},
        DamageCase{"CutRecordAfterASoundOne",
                   HelpFiles::record("k", 14, 0) + HelpFiles::record("k", 14, 0).substr(0, 20), block, {"abc"}},
        DamageCase{"EmptyFiles", "", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the window -------------------------------------------------------------

class Help : public ScreenTest {
protected:
    // SetUp writes help.ix and help.dbb into this scratch directory. Tests delete, move or add
    // files in it.
    ScratchDir dir;
    // Read through printer_port_setting, so setting it before show_help picks where F7 prints. The
    // default 5 makes F7 write prt.txt.
    std::uint16_t port = 5;

    void SetUp() override {
        ScreenTest::SetUp();
        // Points at the fixture's own member, so a test only needs to assign port.
        printer_port_setting = &port;
        ::unsetenv("DOSLPT1");
        ::unsetenv("DOSLPT2");
        // "two" has two rows. "empty" is a matched topic with no rows and must look like an
        // unmatched key.
        HelpFiles().page("two", {"line one", "line two"}).page("empty", {}).write(dir.path());
    }
    // Fixture colours, page 1 of 1. A nonzero save_under restores the screen on return, and pause
    // is in seconds, with 0 waiting for a key.
    int help(const char* key, int save_under = 0, int pause = 0) {
        return show_help(key, save_under, help_bg, help_fg, pause, 1, 1);
    }
};

// The hint line as pictures show it, and as its cells hold it.
const char hint[] = " ENTER=continue/ESC=abort [F7 to PRINT] ^ [PgUp] [PgDn]";
// The cells hold a different character at index 40 than the '^' the picture shows, so comparisons
// with pc.text need this form.
std::string raw_hint() {
    std::string h = hint;
    h[40] = '\x12';
    return h;
}

TEST_F(Help, WindowPicture) {
    pc.key(key_esc);
    EXPECT_EQ(help("two"), key_esc);
    // Rows 3 to 24 and columns 2 to 71. rows[1] is the top frame on screen row 4 and rows[2] the
    // first text row on row 5, with text starting at column 4. The shadow runs two columns to the
    // right and one row below the frame.
    const std::vector<std::string> rows = picture(3, 2, 24, 71);
    EXPECT_EQ(rows[0], std::string(70, '.'));
    EXPECT_EQ(rows[1], ".+" + std::string(25, '=') + "  Help Screen " + std::string(7, '=') + " <Page 1 of 1> " + "===" +
                           "+...");
    EXPECT_EQ(rows[2], ".|line one" + std::string(55, ' ') + " |##.");
    EXPECT_EQ(rows[3], ".|line two" + std::string(55, ' ') + " |##.");
    // For this two-row topic the hint takes row 7, right after the text. The hint itself starts at
    // column 5.
    EXPECT_EQ(rows[4], ".| " + std::string(hint) + std::string(7, ' ') + " |##.");
    EXPECT_EQ(rows[5], ".|" + std::string(64, ' ') + "|##.");
    EXPECT_EQ(rows[18], ".|" + std::string(64, ' ') + "|##.");
    EXPECT_EQ(rows[19], ".+" + std::string(64, '=') + "+##.");
    EXPECT_EQ(rows[20], "..." + std::string(66, '#') + ".");
    EXPECT_EQ(rows[21], std::string(70, '.'));
    EXPECT_EQ(pc.attr(5, 4), 0x71);
    // The pointer waits on "[PgDn]".
    EXPECT_EQ(pc.mouse_query().x, 55 * 8);
    EXPECT_EQ(pc.mouse_query().y, 6 * 8);
}

TEST_F(Help, PageNumbersAreShown) {
    pc.key(key_esc);
    // The last two arguments are the page shown and the page count, both written into the top
    // frame.
    show_help("two", 0, help_bg, help_fg, 0, 3, 12);
    EXPECT_EQ(picture(4, 50, 4, 66)[0], " <Page 3 of 12> =");
}

TEST_F(Help, NothingGatheredPutsTheHintOnTheFirstRow) {
    // An unknown key, the empty key and a topic without rows all put the hint on row 5, where the
    // first text row would be.
    for (const char* key : {"nothing", "", "empty"}) {
        pc.key(key_enter);
        help(key);
        EXPECT_EQ(pc.text(5, 5, 55), raw_hint()) << key;
    }
}

struct HintCase {
    const char* name;
    std::string body;  // the topic's text between lead-in and trailer
    int row;
};

class HintRow : public Help, public ::testing::WithParamInterface<HintCase> {};

TEST_P(HintRow, FollowsTheLastLineFeed) {
    fill_pattern();
    const auto before = snapshot();
    HelpFiles().topic("k", GetParam().body).write(dir.path());
    // No key is scripted, so the wait runs out of input and throws ScriptDry. The window stays
    // drawn for inspection even though save_under is set.
    EXPECT_THROW(help("k", 1), platform::ScriptDry);  // the window as it waits for a key
    const int row = GetParam().row;
    EXPECT_EQ(pc.text(row, 5, 55), raw_hint());
    // Every text line above the hint stays readable.
    for (int r = 5; r < row; ++r) {
        // Text row r holds "line r-4" because text starts on row 5. The extra blank cell checked
        // after it shows that the hint did not overwrite that row.
        const std::string line = "line " + std::to_string(r - 4);
        EXPECT_EQ(pc.text(r, 4, static_cast<int>(line.size()) + 1), line + " ") << r;
    }
    // The frame around the hint is whole; below the window only its shadow.
    EXPECT_EQ(picture(22, 3, 22, 4)[0], "+=");
    EXPECT_EQ(picture(22, 60, 22, 68)[0], "========+");
    const auto after = snapshot();
    // Rows 23 to 25 must match the saved pattern, except the shadow cells at row 23, columns 5 to
    // 70, which the snapshot shows as 0.
    for (int r = 23; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const auto i = static_cast<std::size_t>((r - 1) * 80 + c - 1);
            EXPECT_EQ(after[i], r == 23 && c >= 5 && c <= 70 ? 0 : before[i]) << r << "," << c;
        }
}

// The body opens with CR LF and numbers each row. Without last_line_feed the final row lacks its
// CR LF, so the hint is drawn over it.
std::string lines_of(int n, bool last_line_feed) {
    std::string body = "\r\n";
    for (int i = 1; i <= n; ++i) body += "line " + std::to_string(i) + (i < n || last_line_feed ? "\r\n" : "");
    return body;
}

// The hint lands on row 5 plus last_line: 16 rows put it on row 21 and 3 rows on row 8. Seventeen
// rows or more are capped at row 22, the bottom frame. A missing final line feed moves the hint up
// one row, onto the last text row.
INSTANTIATE_TEST_SUITE_P(Table, HintRow,
                         ::testing::Values(HintCase{"SixteenLines", lines_of(16, true), 21},
                                           HintCase{"ThreeLines", lines_of(3, true), 8},
                                           HintCase{"NoLineFeedAtTheEnd", lines_of(3, false), 7},
                                           HintCase{"SeventeenLines", lines_of(17, true), 22},
                                           HintCase{"SeventeenLinesNoLineFeedAtTheEnd", lines_of(17, false), 21},
                                           HintCase{"ThirtyLines", lines_of(30, true), 22}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Help, SaveUnderRestoresTheScreen) {
    fill_pattern();
    const auto before = snapshot();
    pc.key(key_enter);
    help("two", 1);
    // Every cell comes back, shadow included.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Help, WithoutSaveUnderTheWindowStays) {
    pc.key(key_enter);
    help("two", 0);
    // With save_under 0 the window's text remains after show_help returns.
    EXPECT_EQ(pc.text(5, 4, 8), "line one");
}

struct CloseCase {
    const char* name;
    // Example: -731 means row 7, column 31. The test decodes it with -k / 100 and -k % 100.
    std::vector<int> keys;  // clicks written as -(row * 100 + column)
    int result;
};

class HelpCloses : public Help, public ::testing::WithParamInterface<CloseCase> {};

// On hint row 7 the hint starts at column 5, so "[F7 to PRINT]" spans columns 31 to 43, "[PgUp]"
// 47 to 52 and "[PgDn]" 54 to 59. The table clicks both ends of each mark and the cells just
// beside them.
TEST_P(HelpCloses, WithTheKey) {
    port = 3;  // F7 prints nowhere
    for (int k : GetParam().keys) {
        if (k < 0) pc.click(-k / 100, -k % 100);
        else pc.key(k);
    }
    EXPECT_EQ(help("two"), GetParam().result);
    // All scripted input was consumed, so the dropped keys and clicks were read and ignored rather
    // than left waiting.
    EXPECT_TRUE(pc.script_done());
}

// The hint stands on row 7 for the two-line topic.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpCloses,
    ::testing::Values(CloseCase{"Enter", {key_enter}, key_enter}, CloseCase{"Esc", {key_esc}, key_esc},
                      CloseCase{"F7", {key_f7}, key_f7}, CloseCase{"Up", {key_up}, key_up},
                      CloseCase{"Down", {key_down}, key_down}, CloseCase{"PgUp", {key_pgup}, key_pgup},
                      CloseCase{"PgDn", {key_pgdn}, key_pgdn},
                      CloseCase{"OtherKeysDropped", {'a', key_f1, key_alt_h, key_home, key_enter}, key_enter},
                      CloseCase{"PrintClickStart", {-731}, key_f7}, CloseCase{"PrintClickEnd", {-743}, key_f7},
                      CloseCase{"PgUpClickStart", {-747}, key_pgup}, CloseCase{"PgUpClickEnd", {-752}, key_pgup},
                      CloseCase{"PgDnClickStart", {-754}, key_pgdn}, CloseCase{"PgDnClickEnd", {-759}, key_pgdn},
                      CloseCase{"ClicksBesideTheMarksDropped", {-730, -744, -745, -753, -760, -656, -856, key_esc},
                                key_esc}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Help, OnlyTheLastOfWaitingKeysCounts) {
    // Each batch arrives together and only the last waiting key is taken. 'a' ends the first batch
    // and is dropped as an unhandled key, and PgDn from the second closes the window.
    pc.keys_at_once({key_enter, 'a'});
    pc.keys_at_once({'a', key_pgdn});
    EXPECT_EQ(help("two"), key_pgdn);
}

TEST_F(Help, MissingTextFile) {
    std::filesystem::remove(dir.path() / "help.dbb");
    // The error box appears on row 16 and waits, and input runs out with it still shown.
    pc.key(key_alt_h);  // the box has no help key: dropped
    EXPECT_THROW(help("two"), platform::ScriptDry);
    EXPECT_EQ(pc.text(16, 6, 58), "help.dbb cannot be found, set path to ostrel.exe directory");
    EXPECT_EQ(pc.text(5, 4, 8), "........");  // no window was drawn under the box
}

TEST_F(Help, MissingIndexFile) {
    std::filesystem::remove(dir.path() / "help.ix");
    pc.key(key_esc);
    // Closing the missing-file box with Esc makes show_help return 0, not the key.
    EXPECT_EQ(help("two"), 0);
    EXPECT_EQ(pc.text(16, 6, 10), "..........");  // the box is gone again
    // 'x' does not close the error box, so input runs out with the message still shown.
    pc.key('x');
    EXPECT_THROW(help("two"), platform::ScriptDry);
    EXPECT_EQ(pc.text(16, 6, 57), "help.ix cannot be found, set path to ostrel.exe directory");
}

TEST_F(Help, FilesAreFoundAlongPath) {
    std::filesystem::create_directory(dir.path() / "pkg");
    std::filesystem::rename(dir.path() / "help.dbb", dir.path() / "pkg" / "HELP.DBB");
    std::filesystem::rename(dir.path() / "help.ix", dir.path() / "pkg" / "help.ix");
    ::setenv("PATH", "/nonexistent:pkg", 1);
    pc.key(key_esc);
    help("two");
    EXPECT_EQ(pc.text(5, 4, 8), "line one");
}

TEST_F(Help, FileThatCannotBeOpenedShowsABlankWindow) {
    // A failed open gives a window with no text instead of an error box, with the hint on row 5.
    pc.fail_call(platform::FileCall::open, 2, EACCES);  // help.ix
    pc.key(key_esc);
    EXPECT_EQ(help("two"), key_esc);
    EXPECT_EQ(pc.text(5, 5, 55), raw_hint());
}

TEST_F(Help, ReadFailureShowsWhatWasRead) {
    pc.fail_call(platform::FileCall::read, 1, EINVAL);  // help.dbb's first read
    pc.key(key_esc);
    EXPECT_EQ(help("two"), key_esc);
    // Nothing was read before the failure, so the hint stands on row 5, where the first text row
    // would be.
    EXPECT_EQ(pc.text(5, 4, 8), "  ENTER=");
}

TEST_F(Help, TimedWindowWithoutAKeyGivesZero) {
    const std::uint32_t start = pc.millis();
    // A pause of 3 runs exactly 3000 ms of the scripted clock. It shows a pausing notice in place
    // of the hint on row 7 and returns 0 without printing.
    EXPECT_EQ(help("two", 0, 3), 0);
    EXPECT_EQ(pc.millis() - start, 3000u);
    EXPECT_EQ(pc.text(7, 5, 20), " Pausing 3 Seconds  ");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prt.txt"));
}

TEST_F(Help, TimedWindowReturnsTheKeyPressedDuringThePauseAndPrintsOnF7) {
    pc.keys_at_once({key_f7, key_esc});
    // idle lets both scripted keys arrive before show_help starts.
    pc.idle();  // both keys are waiting when the pause ends
    EXPECT_EQ(help("two", 0, 2), key_f7);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prt.txt"));
    // Esc is still queued, so the timed window took only F7.
    EXPECT_TRUE(key_waiting());  // exactly one key was read
}

// F7 output for "two": 17 rows of 63 characters each, the two text rows padded and 15 blank rows,
// every row ending in a line feed, with no hint row.
std::string printed_two() {
    std::string expected;
    expected += "line one" + std::string(55, ' ') + "\n";
    expected += "line two" + std::string(55, ' ') + "\n";
    for (int i = 2; i < 17; ++i) expected += std::string(63, ' ') + "\n";
    return expected;
}

TEST_F(Help, F7WithNoPrinterWritesPrtTxt) {
    // A longer file is laid down first, so an exact match shows that printing replaced it rather
    // than appending.
    screen_test::write_file(dir.path() / "prt.txt", std::string(5000, 'x'));
    pc.key(key_f7);
    EXPECT_EQ(help("two", 1), key_f7);
    EXPECT_EQ(screen_test::read_whole(dir.path() / "prt.txt"), printed_two());
    EXPECT_STREQ(print_destination, "prt.txt");
}

TEST_F(Help, F7OnLpt1WritesToItsDevice) {
    port = 1;
    ::setenv("DOSLPT1", (dir.path() / "lpt1.out").c_str(), 1);
    pc.key(key_f7);
    EXPECT_EQ(help("two"), key_f7);
    ::unsetenv("DOSLPT1");
    EXPECT_EQ(screen_test::read_whole(dir.path() / "lpt1.out"), printed_two());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prt.txt"));
}

TEST_F(Help, F7OnAFullDeviceEndsQuietly) {
    port = 2;
    ::setenv("DOSLPT2", "/dev/full", 1);
    pc.key(key_f7);
    EXPECT_EQ(help("two"), key_f7);
    ::unsetenv("DOSLPT2");
}

TEST_F(Help, F7WithThePrinterNotReadyShowsThePrinterError) {
    // With DOSLPT1 unset by SetUp, port 1 is not ready and an error box appears. The first run's
    // 'x' does not close it.
    port = 1;
    fill_pattern();
    const auto before = snapshot();
    pc.key(key_f7);
    pc.key('x');
    EXPECT_THROW(help("two", 1), platform::ScriptDry);
    EXPECT_EQ(pc.text(11, 6, 40), "Printer error, not READY or out of PAPER");
    // Start again and close the printer error box this time.
    fill_pattern();
    // Chained calls queue F7 and then the Esc that closes the printer error box, after which
    // save_under restores the whole screen.
    pc.key(key_f7).key(key_esc);
    EXPECT_EQ(help("two", 1), key_f7);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prt.txt"));
}

TEST_F(Help, F7OnASerialPortPrintsNothingAndSaysNothing) {
    // Port 3 writes no file and leaves print_destination empty.
    port = 3;
    pc.key(key_f7);
    EXPECT_EQ(help("two"), key_f7);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prt.txt"));
    EXPECT_STREQ(print_destination, "");
}

}  // namespace
