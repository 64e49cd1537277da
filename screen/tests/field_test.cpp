// The field editor on the headless PC: keystroke scripts in, text, result and
// cursor out; refusals through the error box; geometry, echo and Num Lock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/field.h"

namespace {

// The prompt's screen position. The field begins one cell after the prompt: 3 + 6 + 1 = 10.
constexpr int row = 6, column = 3;
constexpr attr_word back = 0x1000, prompt_fore = 0x0E00, field_fore = 0x0F00;
const char* const prompt = "Name: ";  // the field starts at column 3 + 6 + 1 = 10
constexpr int first_col = 10;

// error_box announces itself with a 100 Hz beep.
int error_boxes(const platform::HeadlessPc& pc) {
    // Counts the 100 Hz beeps among everything the PC has sounded, one per error box.
    int n = 0;
    for (const auto& b : pc.beeps) n += b.frequency == 100;
    return n;
}

class FieldTest : public ::testing::Test {
protected:
    platform::HeadlessPc pc;
    // Has room for every starting value and width used here, plus the terminating NUL.
    char value[90] = {};

    void SetUp() override {
        platform::set_pc(&pc);
        video_segment = 0xB800;
        set_fixed_attributes();
        mouse_buttons = 0;
        mouse_start();
    }

    // Copies the starting text into value and edits it. The last three arguments are always 1, 0,
    // 0, unlike the frame tests further down.
    int run(int width, int flags, const char* start = "") {
        std::strcpy(value, start);
        return edit_field(row, column, prompt, prompt_fore, back, width, field_fore, value, flags, 1, 0, 0);
    }

    // cursor_col is zero-based. Adding 1 gives the screen column, and subtracting first_col gives
    // the position in the field. For example, 11 + 1 - 10 = 2.
    int cursor_pos() const { return pc.cursor_col() + 1 - first_col; }
};

struct Script {
    const char* what;
    int width;
    int flags;
    const char* start;
    std::vector<int> keys;
    std::string text;  // handed back (may be shorter than width after deletions)
    int result;
    int cursor;  // position in the field at the exit
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.what; }

class FieldScript : public FieldTest, public ::testing::WithParamInterface<Script> {};

// Checks the text handed back, the result, the cursor position and that every key was used, with
// no error box shown.
TEST_P(FieldScript, HandsBackTextResultAndCursor) {
    const Script& s = GetParam();
    for (int k : s.keys) pc.key(k);
    EXPECT_EQ(run(s.width, s.flags, s.start), s.result);
    EXPECT_EQ(std::string(value), s.text);
    EXPECT_EQ(cursor_pos(), s.cursor);
    EXPECT_TRUE(pc.script_done()) << "keys left over";
    EXPECT_EQ(error_boxes(pc), 0);
}

// Enter, Tab and auto exit give -1, Esc gives 0, and other exit keys return their own codes. Text
// is padded with spaces to the width, and a deletion shifts the rest left and shortens it. Typing
// in the last position overwrites it. force_upper lowers 0x61-0x7E by 0x20, so '{' becomes '['.
// With show_value, a one-character start is not shown.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FieldScript,
    ::testing::Values(
        Script{"enter_on_empty", 4, 0, "", {key_enter}, "    ", -1, 0},
        Script{"tab_leaves", 4, 0, "", {'a', key_tab}, "a   ", -1, 1},
        Script{"starting_value_padded", 4, show_value, "AB", {key_enter}, "AB  ", -1, 0},
        Script{"starting_value_cut_to_width", 3, show_value, "ABCDE", {key_enter}, "ABC", -1, 0},
        Script{"one_char_start_not_shown", 3, show_value, "N", {key_enter}, "   ", -1, 0},
        Script{"start_ignored_without_flag", 3, 0, "AB", {key_enter}, "   ", -1, 0},
        Script{"force_upper_on_0x41_to_0x7e", 5, force_upper, "", {'x', '{', 0x60, '@', key_enter}, "X[@@ ", -1,
               4},
        Script{"force_lower", 4, force_lower, "", {'X', '[', '1', key_enter}, "x{1 ", -1, 3},
        Script{"both_case_flags_give_lower", 3, force_upper | force_lower, "", {'x', 'Q', key_enter}, "xq ", -1, 2},
        Script{"numeric_accepts", 6, numeric_only, "", {'5', '-', '+', '.', key_enter}, "5-+.  ", -1, 4},
        Script{"auto_exit_on_typing", 2, auto_exit, "", {'a', 'b'}, "ab", -1, 2},
        Script{"auto_exit_on_right", 2, auto_exit, "", {'a', key_right}, "a ", -1, 2},
        Script{"last_position_overwritten", 2, 0, "", {'a', 'b', 'c', key_enter}, "ac", -1, 1},
        Script{"right_stops_at_last", 3, 0, "", {key_right, key_right, key_right, key_right, 'z', key_enter},
               "  z", -1, 2},
        Script{"backspace_leaves_nul", 5, 0, "", {'a', 'b', 'c', key_backspace, key_enter}, "ab  ", -1, 2},
        Script{"del_on_last_of_full", 3, 0, "", {'a', 'b', 'c', key_del, key_enter}, "ab", -1, 2},
        Script{"del_in_middle", 4, show_value, "abcd", {key_right, key_del, key_enter}, "acd", -1, 1},
        Script{"typing_over_nul", 3, show_value, "abc", {key_del, key_right, key_right, 'z', key_enter}, "bcz", -1,
               2},
        Script{"two_deletions", 4, show_value, "abcd", {key_del, key_del, key_enter}, "cd", -1, 0},
        Script{"left_and_backspace_at_0", 3, 0, "", {key_left, key_backspace, 'a', key_enter}, "a  ", -1, 1},
        Script{"left_then_overwrite", 4, show_value, "abcd", {key_right, key_right, key_left, 'X', key_enter},
               "aXcd", -1, 2},
        Script{"other_chars_ignored", 3, 0, "", {1, 0x7F, 0xE9, 0xFF, 'k', key_enter}, "k  ", -1, 1},
        Script{"esc_keeps_typing", 4, 0, "", {'x', 'y', key_esc}, "xy  ", 0, 2},
        Script{"f10", 3, 0, "", {key_f10}, "   ", 0x244, 0},
        Script{"up", 3, 0, "", {key_up}, "   ", 0x248, 0},
        Script{"shift_tab", 3, 0, "", {key_shift_tab}, "   ", 0x20F, 0},
        Script{"home", 3, 0, "", {key_home}, "   ", 0x247, 0},
        Script{"alt_x", 3, 0, "", {key_alt_x}, "   ", 0x22D, 0},
        Script{"alt_h_keeps_text", 3, 0, "", {'a', key_alt_h}, "a  ", 0x223, 1},
        Script{"required_after_typing", 3, required, "", {'q', key_enter}, "q  ", -1, 1},
        Script{"required_esc_without_box", 3, required, "", {key_esc}, "   ", 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FieldTest, ClickAnywhereLeavesWithTextAndRightClickDoesNothing) {
    // The right click (button 2) at row 25, column 80 is ignored and c is still typed. The left
    // click at row 1, column 1 then leaves with -2, keeping the padded text.
    pc.type("ab").click(25, 80, 2).key('c').click(1, 1);
    EXPECT_EQ(run(5, 0), -2);
    EXPECT_STREQ(value, "abc  ");
    // The taken click is cleared from mouse_buttons.
    EXPECT_EQ(mouse_buttons, 0) << "the click was taken";
}

TEST_F(FieldTest, ClickWithRequiredLeavesWithoutBox) {
    // A click leaves a required, empty field with -2 and shows no box.
    pc.click(10, 10);
    EXPECT_EQ(run(3, required), -2);
    EXPECT_EQ(error_boxes(pc), 0);
}

TEST_F(FieldTest, NumericRefusalsShowBoxAndDropTheCharacter) {
    // Each refused character brings up one box; Enter or Esc closes it and editing goes on.
    pc.key('a').key(key_enter).key(' ').key(key_esc).key(',').key(key_enter).key('/').key(key_enter);
    pc.type("7").key(key_enter);
    EXPECT_EQ(run(3, numeric_only), -1);
    EXPECT_STREQ(value, "7  ");
    EXPECT_EQ(error_boxes(pc), 4);
    EXPECT_EQ(cursor_pos(), 1);
}

TEST_F(FieldTest, NumericRefusalBoxText) {
    // The script runs dry while the box for a is still open, so the box text at row 21, column 43
    // can be read.
    pc.type("1a");  // the script runs dry while the box waits
    EXPECT_THROW(run(3, numeric_only), platform::ScriptDry);
    EXPECT_EQ(pc.text(21, 43, 21), "   Number Required   ");
}

TEST_F(FieldTest, RequiredRefusesOncePerKey) {
    // Enter, Tab and F1 each refused with one box, closed by Enter or Esc.
    pc.key(key_enter).key(key_enter).key(key_tab).key(key_esc).key(key_f1).key(key_enter);
    pc.key('q').key(key_f1);
    EXPECT_EQ(run(3, required), key_f1);
    EXPECT_STREQ(value, "q  ");
    EXPECT_EQ(error_boxes(pc), 3);
}

TEST_F(FieldTest, RequiredStartingValueIsNotTyping) {
    // A value shown with show_value does not count as typing for required. The padded text is
    // already handed back when the box waits.
    pc.key(key_enter);  // refused; the box waits with the text already handed back
    EXPECT_THROW(run(4, required | show_value, "ab"), platform::ScriptDry);
    EXPECT_EQ(pc.text(21, 43, 26), "  Data input is REQUIRED  ");
    EXPECT_STREQ(value, "ab  ");
    EXPECT_EQ(error_boxes(pc), 1);
}

TEST_F(FieldTest, FrameAndFieldGeometry) {
    pc.fill(0x0741);
    char v[5] = "";
    pc.key(key_enter);
    // The trailing arguments 0, 0, 1, 0 draw a frame and read no key. The prompt is 17 cells from
    // column 3, so the field starts at column 3 + 17 + 1 = 21.
    edit_field(6, 3, "Check Type [A/B] ", prompt_fore, back, 4, field_fore, v, 0, 0, 1, 0);
    // Frame rows 5-7, columns 2-27.
    EXPECT_EQ(pc.ch(5, 2), 0xC9);
    // The right side of the frame is column 27: the field's last column 24 plus two blank cells,
    // plus one.
    EXPECT_EQ(pc.ch(5, 27), 0xBB);
    EXPECT_EQ(pc.ch(7, 2), 0xC8);
    EXPECT_EQ(pc.ch(7, 27), 0xBC);
    EXPECT_EQ(pc.ch(6, 2), 0xBA);
    EXPECT_EQ(pc.ch(6, 27), 0xBA);
    EXPECT_EQ(pc.attr(5, 2), (back | field_fore) >> 8);
    // Cells just outside the frame on every side keep the 0x0741 fill.
    EXPECT_EQ(pc.cell(5, 1), 0x0741);
    EXPECT_EQ(pc.cell(5, 28), 0x0741);
    EXPECT_EQ(pc.cell(4, 2), 0x0741);
    EXPECT_EQ(pc.cell(8, 2), 0x0741);
    EXPECT_EQ(pc.cell(6, 28), 0x0741) << "no shadow";
    // Prompt from column 3, field at columns 21-24, blank after it up to the frame.
    EXPECT_EQ(pc.text(6, 3, 17), "Check Type [A/B] ");
    EXPECT_EQ(pc.attr(6, 3), (back | prompt_fore) >> 8);
    EXPECT_EQ(pc.text(6, 21, 4), "    ");
    EXPECT_EQ(pc.attr(6, 21), (back | field_fore) >> 8);
    EXPECT_EQ(pc.attr(6, 24), (back | field_fore) >> 8);
    // The whole cell is compared, so the character must be NUL.
    EXPECT_EQ(pc.cell(6, 25), back | field_fore) << "inside the frame: blank in the field colours";
    // Display only: the cursor stays visible on the field's first column.
    EXPECT_TRUE(pc.cursor_visible());
    // Row 5, column 20 is zero-based, meaning screen row 6, column 21.
    EXPECT_EQ(pc.cursor_row(), 5);
    EXPECT_EQ(pc.cursor_col(), 20);
    EXPECT_FALSE(pc.script_done()) << "display only reads no key";
}

TEST_F(FieldTest, ShortPromptIsNotDrawnButCounts) {
    pc.fill(0x0741);
    char v[4] = "";
    // A one-character prompt leaves both cells at columns 10 and 11 untouched. The field still
    // starts at 10 + 1 + 1 = 12, and the cursor stays there (zero-based 11).
    edit_field(3, 10, "X", prompt_fore, back, 3, field_fore, v, 0, 0, 0, 0);
    EXPECT_EQ(pc.cell(3, 10), 0x0741);
    EXPECT_EQ(pc.cell(3, 11), 0x0741);
    EXPECT_EQ(pc.text(3, 12, 3), "   ");
    EXPECT_EQ(pc.cursor_col(), 11);
}

TEST_F(FieldTest, SaveUnderRestoresTheFrameArea) {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) screen_cell(r, c) = static_cast<cell>(0x0700 | ((r * 7 + c) % 200 + 32));
    const std::vector<std::uint16_t> before(pc.video_memory(), pc.video_memory() + 2000);
    pc.type("abc").key(key_backspace).key(key_esc);
    char v[5] = "";
    // Esc gives 0. The last argument of 1 puts back every cell under the frame.
    EXPECT_EQ(edit_field(6, 3, "Check Type [A/B] ", prompt_fore, back, 4, field_fore, v, 0, 1, 1, 1), 0);
    EXPECT_EQ(std::vector<std::uint16_t>(pc.video_memory(), pc.video_memory() + 2000), before);
}

TEST_F(FieldTest, EchoAndDeletionUseTheAttributeUnderTheCursor) {
    // Two Left presses from position 3 reach position 1, and Del removes b. The c moves left, and
    // the field's last cell becomes NUL.
    pc.type("abc").key(key_left).key(key_left).key(key_del).key(key_enter);
    EXPECT_EQ(run(5, 0), -1);
    const std::uint8_t a = (back | field_fore) >> 8;
    EXPECT_EQ(pc.text(row, first_col, 5), "ac   ");
    EXPECT_EQ(pc.attr(row, first_col), a);
    EXPECT_EQ(pc.attr(row, first_col + 1), a);
    // The emptied last cell keeps the field attribute with a NUL character.
    EXPECT_EQ(pc.cell(row, first_col + 4), a << 8) << "the deletion leaves a NUL cell";
    EXPECT_STREQ(value, "ac  ");
}

TEST_F(FieldTest, NumLockOffOnEveryExit) {
    struct Exit {
        int flags;
        std::vector<int> keys;
        bool click;
        int result;
    };
    const Exit exits[] = {
        {0, {key_enter}, false, -1},
        {switch_num_lock, {key_esc}, false, 0},
        {switch_num_lock | numeric_only, {'1', key_f1}, false, key_f1},
        {0, {}, true, -2},
        {auto_exit, {'1'}, false, -1},
    };
    for (const Exit& e : exits) {
        // Every keyboard flag bit is set before each exit.
        pc.keyboard_flags = 0xFF;
        for (int k : e.keys) pc.key(k);
        if (e.click) pc.click(1, 1);
        EXPECT_EQ(run(1, e.flags), e.result);
        // Each exit clears only bit 0x20, so 0xFF becomes 0xDF, whether or not switch_num_lock was
        // given. The cursor is also hidden.
        EXPECT_EQ(pc.keyboard_flags, 0xDF);
        EXPECT_FALSE(pc.cursor_visible());
    }
}

TEST_F(FieldTest, SwitchNumLockOnOpeningAndBeepOnOpen) {
    char v[4] = "";
    pc.keyboard_flags = 0;
    // The field is shown with display only, with switch_num_lock and beep_on_open.
    edit_field(row, column, prompt, prompt_fore, back, 3, field_fore, v, switch_num_lock | beep_on_open, 0, 0, 0);
    // From 0, display only sets bit 0x20 and leaves it set.
    EXPECT_EQ(pc.keyboard_flags, 0x20) << "display only leaves Num Lock on";
    ASSERT_EQ(pc.beeps.size(), 1u);
    // beep_on_open sounds one 500 Hz beep of duration 75.
    EXPECT_EQ(pc.beeps[0].frequency, 500);
    EXPECT_EQ(pc.beeps[0].duration, 75u);
}

TEST_F(FieldTest, DisplayOnlyLeavesCallersBufferAndRestoresNothing) {
    pc.fill(0x0741);
    char v[5] = "AB";
    // Display only with show_value and a last argument of 1: the buffer is not padded, and the
    // frame is not taken down.
    edit_field(row, column, prompt, prompt_fore, back, 4, field_fore, v, show_value, 0, 1, 1);
    EXPECT_STREQ(v, "AB");
    // The screen shows the value padded to the width of 4, while the buffer stays "AB".
    EXPECT_EQ(pc.text(row, first_col, 4), "AB  ");
    EXPECT_EQ(pc.ch(row - 1, column - 1), 0xC9) << "the frame stays";
}

}  // namespace
