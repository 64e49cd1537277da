// The critical-error handler on the headless PC: its box and texts, every
// answer, the screen under the box, and the handler behind the file services.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
#include "screen/criterr.h"
#include "screen/field.h"

namespace {

using platform::CriticalAnswer;

// Fixture for the critical-error tests. SetUp installs this headless PC before anything else, so
// the screen and mouse set-up that follows acts on this fixture's pc. It also leaves no mouse
// button pressed.
class CriticalTest : public ::testing::Test {
protected:
    platform::HeadlessPc pc;

    void SetUp() override {
        platform::set_pc(&pc);
        // The colour segment is chosen before the fixed attributes are set. The adapter cases
        // further down show that the box's colours follow the segment.
        video_segment = 0xB800;
        set_fixed_attributes();
        // alert_fg is set to bright white here. BoxLayout rebuilds the box attribute from
        // alert_back | alert_fg, so that check depends on this value.
        alert_fg = 0x0F00;
        // No button is held at the start, so only a scripted click can end the box.
        mouse_buttons = 0;
        mouse_start();
    }

    // A screen of distinct cells, to see exactly what the box leaves behind.
    std::vector<std::uint16_t> patterned_screen() {
        // Each cell gets the row in its high byte and the column plus 32 in its low byte. For
        // example, row 3, column 5 gives 0x0325. No two cells are alike, so a single cell left
        // wrong by the box shows up in the comparison.
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) screen_cell(r, c) = static_cast<cell>((r << 8) | (c + 32));
        // The pattern is returned as a copy of video memory. Callers then compare by value against
        // what the handler leaves behind.
        return screen();
    }
    std::vector<std::uint16_t> screen() {
        // Copies every one of the platform's screen cells into a new vector, so later drawing
        // cannot change the snapshot.
        return std::vector<std::uint16_t>(pc.video_memory(), pc.video_memory() + platform::screen_cells);
    }
};

// One scripted answer: the keys queued, whether a click follows them, and the result the handler
// must give.
struct Answer {
    const char* what;
    std::vector<int> keys;
    bool click;
    CriticalAnswer answer;
};

// Lets gtest print a failing case by its name instead of by the bytes of the struct.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.what; }

class CriticalAnswers : public CriticalTest, public ::testing::WithParamInterface<Answer> {};

// Keys and the click are queued first, and only then is the pattern drawn. The snapshot is
// therefore exactly what the box covers. Code 10 is the Write Fault text.
TEST_P(CriticalAnswers, FirstCharacterDecides) {
    const Answer& a = GetParam();
    for (int k : a.keys) pc.key(k);
    // The click at row 3, column 70 lies outside the box, which spans rows 10-22 and columns 5-60.
    // It still ends the box.
    if (a.click) pc.click(3, 70);
    const auto before = patterned_screen();
    // Every case must also consume the whole script and put back each cell under the box.
    EXPECT_EQ(critical_error_handler(10), a.answer);
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(screen(), before) << "the screen under the box is restored";
}

// Only the first typed character counts, in either case. Enter, Esc, a click, a blank or any other
// letter give retry unless f or q was typed first. Esc, a click, Tab and F1 keep a typed letter,
// and Backspace lets it be retyped. "blank_then_q" shows that a leading space decides retry even
// though q follows it.
INSTANTIATE_TEST_SUITE_P(
    Answers, CriticalAnswers,
    ::testing::Values(Answer{"r", {'r', key_enter}, false, CriticalAnswer::retry},
                      Answer{"R", {'R', key_enter}, false, CriticalAnswer::retry},
                      Answer{"f", {'f', key_enter}, false, CriticalAnswer::fail},
                      Answer{"F", {'F', key_enter}, false, CriticalAnswer::fail},
                      Answer{"q", {'q', key_enter}, false, CriticalAnswer::quit},
                      Answer{"Q_by_tab", {'Q', key_tab}, false, CriticalAnswer::quit},
                      Answer{"blank", {key_enter}, false, CriticalAnswer::retry},
                      Answer{"esc", {key_esc}, false, CriticalAnswer::retry},
                      Answer{"click", {}, true, CriticalAnswer::retry},
                      Answer{"other_letter", {'x', key_enter}, false, CriticalAnswer::retry},
                      Answer{"second_char_ignored", {'f', 'q', key_enter}, false, CriticalAnswer::fail},
                      Answer{"blank_then_q", {' ', 'q', key_enter}, false, CriticalAnswer::retry},
                      Answer{"esc_keeps_typed_f", {'f', key_esc}, false, CriticalAnswer::fail},
                      Answer{"click_keeps_typed_q", {'q'}, true, CriticalAnswer::quit},
                      Answer{"extended_key_ends", {'q', key_f1}, false, CriticalAnswer::quit},
                      Answer{"retyped", {'q', key_backspace, 'f', key_enter}, false, CriticalAnswer::fail}),
    [](const auto& info) { return std::string(info.param.what); });

// The box as it stands while the answer is awaited (the script runs dry there).
struct Shown {
    int code;
    const char* text;
};

// Codes 0 to 12 have their own texts, and 13, 255 and -1 all fall back to General Failure. No key
// is queued, so each call throws ScriptDry with the box still drawn.
TEST_F(CriticalTest, EveryDeviceCodeShowsItsText) {
    const Shown table[] = {
        {0, "Attempt to write on write-protected disk"},
        {1, "Unknown Unit"},
        {2, "Drive Not Ready"},
        {3, "Unknown Command"},
        {4, "CRC error in data"},
        {5, "Bad Drive Request Structure Length"},
        {6, "Seek Error"},
        {7, "Unknown Media Type"},
        {8, "Sector Not Found"},
        {9, "Printer is Out of Paper"},
        {10, "Write Fault"},
        {11, "Read Fault"},
        {12, "General Failure"},
        {13, "General Failure"},
        {255, "General Failure"},
        {-1, "General Failure"},
    };
    for (const Shown& s : table) {
        // The screen is blanked before each code, so the previous code's box cannot supply the
        // trailing blank checked below.
        pc.fill(0x0720);
        EXPECT_THROW(critical_error_handler(s.code), platform::ScriptDry);
        const int n = static_cast<int>(std::string(s.text).size());
        // One cell beyond the text is read and must be blank. For example, "Seek Error" is 10
        // characters, so 11 cells are read from column 10 and the last one must be a space.
        EXPECT_EQ(pc.text(14, 10, n + 1), std::string(s.text) + " ") << s.code;
        // device_error_text must give the same string the box shows for that code.
        EXPECT_STREQ(device_error_text(s.code), s.text);
    }
}

TEST_F(CriticalTest, BoxLayout) {
    pc.fill(0x0720);
    EXPECT_THROW(critical_error_handler(2), platform::ScriptDry);
    // Attribute words keep the attribute in their high byte, so shifting right by 8 gives the byte
    // stored in video memory.
    const std::uint8_t box = (alert_back | alert_fg) >> 8;
    // Double frame at rows 10-22, columns 5-60, with a shadow.
    EXPECT_EQ(pc.ch(10, 5), 0xC9);
    EXPECT_EQ(pc.ch(10, 60), 0xBB);
    EXPECT_EQ(pc.ch(22, 5), 0xC8);
    EXPECT_EQ(pc.ch(22, 60), 0xBC);
    EXPECT_EQ(pc.attr(10, 5), box);
    // The cells at (11,61) and (23,62) are zero, meaning a NUL character on a black attribute. The
    // cell at (23,6) keeps the 0x0720 fill.
    EXPECT_EQ(pc.cell(11, 61), 0);
    EXPECT_EQ(pc.cell(23, 62), 0);
    EXPECT_EQ(pc.cell(23, 6), 0x0720);
    EXPECT_EQ(pc.text(11, 10, 26), "  WARNING!! Error Occurred");
    EXPECT_EQ(pc.attr(11, 10), box);
    EXPECT_EQ(pc.text(16, 8, 25), "   (R)etry last operation");
    EXPECT_EQ(pc.text(17, 8, 40), "   (F)ail  RETURN to the running program");
    EXPECT_EQ(pc.text(18, 8, 42), "   (Q)uit  ABORT program and return to DOS");
    EXPECT_EQ(pc.attr(18, 8), box);
    // The answer field: prompt from column 8 in black on the highlight, two cells from column 43.
    EXPECT_EQ(pc.text(20, 8, 34), "    (R)etry, (F)ail, or (Q)uit?   ");
    EXPECT_EQ(pc.attr(20, 8), hilite_back >> 8);
    EXPECT_EQ(pc.text(20, 43, 2), "  ");
    EXPECT_EQ(pc.attr(20, 43), (hilite_back | hilite_fore) >> 8);
    EXPECT_EQ(pc.attr(20, 45), box);
    // The cursor is reported zero-based. Row 19, column 42 is screen row 20, column 43, which is
    // the first answer cell.
    EXPECT_TRUE(pc.cursor_visible());
    EXPECT_EQ(pc.cursor_row(), 19);
    EXPECT_EQ(pc.cursor_col(), 42);
}

// The attribute bytes expected for one adapter: for the box text, for the prompt, and for the
// answer field.
struct Adapter {
    const char* name;
    std::uint16_t segment;
    std::uint8_t box, prompt, field;
};

class CriticalAdapters : public CriticalTest, public ::testing::WithParamInterface<Adapter> {};

// The box in the adapter's fixed attributes, and no text of it drawn in an
// attribute that shows nothing (the same colour for foreground and background).
TEST_P(CriticalAdapters, EveryTextShows) {
    const Adapter& a = GetParam();
    video_segment = a.segment;
    // All three variable attributes are zeroed. The expected bytes below therefore cannot come
    // from them.
    alert_back = hilite_back = hilite_fore = 0;
    pc.fill(0x0720);
    EXPECT_THROW(critical_error_handler(10), platform::ScriptDry);
    EXPECT_EQ(pc.attr(11, 10), a.box);
    EXPECT_EQ(pc.text(20, 8, 34), "    (R)etry, (F)ail, or (Q)uit?   ");
    EXPECT_EQ(pc.attr(20, 8), a.prompt);
    EXPECT_EQ(pc.attr(20, 12), a.prompt);
    EXPECT_EQ(pc.attr(20, 43), a.field);
    for (int r = 10; r <= 22; ++r)
        for (int c = 5; c <= 60; ++c) {
            const int ch = pc.ch(r, c);
            // NUL and space cells show no foreground, so their attributes are not checked.
            if (ch == 0x00 || ch == ' ') continue;
            // The foreground nibble is compared with background bits 4-6, leaving out bit 7. For
            // example, 0x07 (foreground 7, background 0) passes, while 0x77 would fail.
            EXPECT_NE(pc.attr(r, c) & 0x0F, (pc.attr(r, c) >> 4) & 0x07) << "row " << r << ", column " << c;
        }
}

// On colour, 0x4F is bright white on red. On monochrome, 0x7F is bright on the reverse background
// and 0x07 is normal text.
INSTANTIATE_TEST_SUITE_P(Table, CriticalAdapters,
                         ::testing::Values(Adapter{"Colour", 0xB800, 0x4F, 0x70, 0x74},
                                           Adapter{"Monochrome", 0xB000, 0x7F, 0x07, 0x07}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CriticalTest, AnswerIsShownInCapitals) {
    // A lowercase r is typed. The script then runs dry with the box open, so the answer cell can
    // be read as the user sees it.
    pc.key('r');
    EXPECT_THROW(critical_error_handler(0), platform::ScriptDry);
    EXPECT_EQ(pc.ch(20, 43), 'R');
}

TEST_F(CriticalTest, LeavesTheSharedSaveBufferAlone) {
    // A pick list may hold the screen under itself there while a file call fails.
    for (int i = 0; i < 2000; ++i) screen_save_buffer[i] = static_cast<cell>(i * 31);
    pc.type("r").key(key_enter);
    critical_error_handler(10);
    // ASSERT stops at the first changed cell and prints its index, instead of reporting up to 2000
    // failures.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(screen_save_buffer[i], static_cast<cell>(i * 31)) << i;
}

TEST_F(CriticalTest, RetryAfterRetryRestoresTheSameScreen) {
    // Two failures in a row: each box opens over the screen and leaves it as it was.
    pc.fail_call(platform::FileCall::write, 1, ENOSPC);
    pc.fail_call(platform::FileCall::write, 2, EIO);
    pc.set_critical_handler(critical_error_handler);
    pc.key(key_enter).type("r").key(key_enter);
    // The pattern is drawn after the keys are queued and before the write, so both boxes open over
    // it.
    const auto before = patterned_screen();
    // mkstemp gives a real host file for the successful third write. The file is closed and
    // removed at the end.
    char path[] = "/tmp/criterr_XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pc.dos_write(fd, "abc", 3), 3);
    EXPECT_EQ(pc.calls(platform::FileCall::write), 3);
    EXPECT_EQ(screen(), before);
    ::close(fd);
    ::unlink(path);
}

TEST_F(CriticalTest, FailReportsTheHostErrorAndQuitEnds) {
    pc.set_critical_handler(critical_error_handler);
    pc.fail_call(platform::FileCall::open, 1, EROFS);
    pc.type("f").key(key_enter);
    // errno is cleared first, so EROFS can only come from the failed open passed through by the
    // Fail answer.
    errno = 0;
    EXPECT_EQ(pc.dos_open("/nonexistent/setup.dbt", platform::OpenMode::read), -1);
    EXPECT_EQ(errno, EROFS);

    pc.fail_call(platform::FileCall::read, 1, EIO);
    // Quit must not return from dos_read. It throws Terminated with status 3.
    pc.type("q").key(key_enter);
    char byte;
    try {
        pc.dos_read(0, &byte, 1);
        // This line is reached only if dos_read returned after a Quit answer.
        FAIL() << "Quit must end the program";
    } catch (const platform::Terminated& t) {
        EXPECT_EQ(t.status, 3);
    }
}

TEST_F(CriticalTest, DriveNotReadyShownForTheFailingCall) {
    pc.set_critical_handler(critical_error_handler);
    // ENOMEDIUM on the host is shown as the Drive Not Ready text. No key is queued, so the call
    // throws while the box is still up.
    pc.fail_call(platform::FileCall::open, 1, ENOMEDIUM);
    EXPECT_THROW(pc.dos_open("/nonexistent", platform::OpenMode::read), platform::ScriptDry);
    EXPECT_EQ(pc.text(14, 10, 15), "Drive Not Ready");
}

}  // namespace
