// The text screen, keyboard, mouse and speaker primitives on the headless
// PC, checked as pictures of cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/headless.h"
#include "screen/screen.h"

namespace {

// The character byte is the light shade and the attribute is 07, so the cell is never zero and
// picture() cannot mistake an untouched cell for a shadow cell.
constexpr cell background = 0x07B0;  // light shade, so blanks and the shadow stand out

// Gives one, two or three UTF-8 bytes, which covers code points below 0x10000; for example, U+2550
// ("═") gives E2 95 90.
std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) s += static_cast<char>(c);
    else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class Primitives : public testing::Test {
protected:
    // Routes the library's platform calls to this fixture's pc and zeroes the mouse words, so no
    // test sees another's mouse state; segment 0xB800 makes set_fixed_attributes pick the colour
    // set.
    void SetUp() override {
        platform::set_pc(&pc);
        mouse_present = mouse_buttons = mouse_x = mouse_y = 0;
        video_segment = 0xB800;
        pc.fill(background);
    }

    // The characters of a rectangle, one string per row; "▪" marks a cell of
    // 0x0000 (the shadow's black), other characters show as code page 437.
    std::vector<std::string> picture(int top, int left, int bottom, int right) {
        // Only a whole cell of 0 shows as "▪"; a blank cell with a nonzero attribute shows as code
        // page 437 character 0 instead.
        std::vector<std::string> rows;
        for (int r = top; r <= bottom; ++r) {
            std::string line;
            for (int c = left; c <= right; ++c) {
                cell v = pc.cell(r, c);
                line += v == 0 ? "▪" : utf8(platform::cp437_to_unicode(v & 0xFF));
            }
            rows.push_back(line);
        }
        return rows;
    }

    platform::HeadlessPc pc;
};

}  // namespace

// The box spans rows 10-15 and columns 30-60, and the picture spans columns 28-64 (37 cells). The
// shadow covers columns 61-62 from row 11 to row 15, plus row 16 from column 32 (left+2) to column
// 62 (right+2), which is 31 cells.
TEST_F(Primitives, BoxWithShadow) {
    draw_box(10, 30, 15, 60, 0x1000, frame_double, 0x0F00, 1);
    const std::string shade = "░";
    std::vector<std::string> expected;
    expected.push_back(repeat(shade, 37));                                                 // row 9
    expected.push_back(repeat(shade, 2) + "╔" + repeat("═", 29) + "╗" + repeat(shade, 4));  // row 10: no shadow
    for (int r = 11; r <= 14; ++r)
        expected.push_back(repeat(shade, 2) + "║" + repeat(" ", 29) + "║" + "▪▪" + repeat(shade, 2));
    expected.push_back(repeat(shade, 2) + "╚" + repeat("═", 29) + "╝" + "▪▪" + repeat(shade, 2));  // row 15
    expected.push_back(repeat(shade, 4) + repeat("▪", 31) + repeat(shade, 2));  // row 16: columns 32-62
    expected.push_back(repeat(shade, 37));                                      // row 17
    EXPECT_EQ(picture(9, 28, 17, 64), expected);
    // The frame and the cleared inside take the box's colours.
    EXPECT_EQ(pc.attr(10, 30), 0x1F);
    // Inside cells take character 0 under the box attribute, so they are not zero and not shadow.
    EXPECT_EQ(pc.cell(12, 45), 0x1F00);
}

TEST_F(Primitives, BoxWithoutShadowLeavesTheSurroundings) {
    draw_box(10, 30, 15, 60, 0x1000, frame_single, 0x0F00, 0);
    // These are cells the shadow would have blackened at right+1 and bottom+1.
    EXPECT_EQ(pc.cell(11, 61), background);
    EXPECT_EQ(pc.cell(16, 32), background);
    EXPECT_EQ(picture(10, 30, 11, 31), (std::vector<std::string>{"┌─", "│ "}));
    EXPECT_EQ(picture(15, 59, 15, 60), (std::vector<std::string>{"─┘"}));
}

TEST_F(Primitives, OneRowAndOneColumnBoxes) {
    // With top equal to bottom, the top-row branch wins, so a one-row box shows only top corners
    // and a horizontal line.
    draw_box(5, 10, 5, 20, 0x1000, frame_double, 0x0F00, 0);
    EXPECT_EQ(picture(5, 9, 5, 21), (std::vector<std::string>{"░╔═════════╗░"}));
    // With left equal to right, c == left is tested first, so the single column gets the left
    // corners at its ends and verticals between.
    draw_box(3, 40, 6, 40, 0x1000, frame_mixed, 0x0F00, 0);
    EXPECT_EQ(picture(3, 40, 6, 40), (std::vector<std::string>{"╒", "│", "│", "╘"}));
}

TEST_F(Primitives, StyleNoneIsAFilledRectangleAndClearScreenZeroesAll) {
    // A style whose frame characters are all 0 leaves each cell as attribute alone: 0x4000 |
    // 0x0E00 gives 0x4E00.
    draw_box(2, 2, 3, 4, 0x4000, frame_none, 0x0E00, 0);
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 4; ++c) EXPECT_EQ(pc.cell(r, c), 0x4E00);
    // clear_screen draws a box with zero attributes and style 0, so every one of the 2000 cells
    // becomes 0x0000.
    clear_screen();
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(pc.cell(r, c), 0) << r << "," << c;
}

TEST_F(Primitives, TextRunsPastColumn80IntoTheNextRow) {
    // put_text does not wrap; it simply advances the byte offset, so row 1, column 81 is offset
    // 160, which is row 2, column 1.
    put_text(1, 79, 0x7000, 0x0100, "abc");
    EXPECT_EQ(pc.cell(1, 79), 0x7100 | 'a');
    EXPECT_EQ(pc.cell(1, 80), 0x7100 | 'b');
    EXPECT_EQ(pc.cell(2, 1), 0x7100 | 'c');
    EXPECT_EQ(pc.cell(2, 2), background);
    // Past row 25 the text lands beyond the visible page.
    put_text(25, 80, 0, 0x0700, "xy");
    EXPECT_EQ(pc.cell(25, 80), 0x0700 | 'x');
    EXPECT_EQ(pc.video_memory()[2000], 0x0700 | 'y');
    EXPECT_EQ(pc.cell(1, 1), background);
}

TEST_F(Primitives, EmptyTextWritesNothing) {
    // With a mouse marked present, the check also covers the pointer hiding that put_text skips
    // for an empty string.
    mouse_present = 1;
    const std::string before = pc.screen_text();
    put_text(5, 5, 0x7000, 0x0100, "");
    EXPECT_EQ(pc.screen_text(), before);
    EXPECT_EQ(pc.cell(5, 5), background);
}

TEST_F(Primitives, SaveAndRestoreGoRowByRow) {
    put_text(3, 10, 0, 0x0700, "ABC");
    put_text(4, 10, 0, 0x0700, "DEF");
    // A 2-row by 3-column area needs 6 cells, stored row after row, so buffer[3] is the first cell
    // of the second row.
    cell buffer[6];
    save_area(3, 10, 4, 12, buffer);
    EXPECT_EQ(buffer[0], 0x0700 | 'A');
    EXPECT_EQ(buffer[2], 0x0700 | 'C');
    EXPECT_EQ(buffer[3], 0x0700 | 'D');
    const std::string before = pc.screen_text();
    draw_box(3, 10, 4, 12, 0x1000, frame_single, 0x0F00, 0);
    restore_area(3, 10, 4, 12, buffer);
    EXPECT_EQ(pc.screen_text(), before);
}

TEST_F(Primitives, FixedAttributesPerAdapter) {
    set_fixed_attributes();
    // On the colour segment, 0x7000 | 0x0400 gives 0x7400; on segment 0xB000 the monochrome values
    // apply.
    EXPECT_EQ(hilite_back | hilite_fore, 0x7400);
    EXPECT_EQ(notice_back, 0x2000);
    EXPECT_EQ(alert_back, 0x4000);
    video_segment = 0xB000;
    set_fixed_attributes();
    EXPECT_EQ(hilite_back | hilite_fore, 0x0700);  // normal video
    EXPECT_EQ(alert_back, 0x7000);                 // reverse video
    EXPECT_EQ(notice_back | error_frame_fore | error_text_fore, 0);
}

// Coordinates are pixels at 8 per cell, so row is y/8+1 and column is x/8+1; for example, (8,16)
// gives row 3, column 2. Only a button word of exactly 1 counts as a click, and it is cleared to
// 0; words 2, 3 and 5 stay as they were.
TEST_F(Primitives, TakeClickFollowsTheClickRule) {
    mouse_present = 1;
    struct Row {
        std::uint16_t buttons, x, y;
        bool clicked;
        int row, column;
        std::uint16_t buttons_after;
    } rows[] = {
        {1, 0, 0, true, 1, 1, 0},     {1, 7, 7, true, 1, 1, 0},      {1, 632, 192, true, 25, 80, 0},
        {1, 639, 199, true, 25, 80, 0}, {1, 8, 16, true, 3, 2, 0},   {2, 8, 8, false, 0, 0, 2},
        {3, 8, 8, false, 0, 0, 3},    {0, 8, 8, false, 0, 0, 0},     {5, 8, 8, false, 0, 0, 5},
    };
    for (const Row& r : rows) {
        mouse_buttons = r.buttons;
        mouse_x = r.x;
        mouse_y = r.y;
        int row = 0, column = 0;
        EXPECT_EQ(take_click(row, column), r.clicked) << r.buttons << " " << r.x << "," << r.y;
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(column, r.column);
        EXPECT_EQ(mouse_buttons, r.buttons_after);
    }
    // Without a mouse nothing is ever a click.
    mouse_present = 0;
    // With no mouse present the button word is left untouched, not cleared.
    mouse_buttons = 1;
    int row = 0, column = 0;
    EXPECT_FALSE(take_click(row, column));
    EXPECT_EQ(mouse_buttons, 1);
}

TEST_F(Primitives, DriverEventsReachTheMouseWords) {
    mouse_start();
    ASSERT_EQ(mouse_present, 1);
    // Three driver events are queued, and each wait_for_input below takes one of them in order.
    pc.click(25, 80).move(3, 3).move(4, 4, 1);
    int row = 0, column = 0;
    wait_for_input();
    ASSERT_TRUE(take_click(row, column));
    EXPECT_EQ(row, 25);
    EXPECT_EQ(column, 80);
    EXPECT_FALSE(take_click(row, column));  // taken once
    wait_for_input();                      // moving with no button: nothing
    EXPECT_FALSE(take_click(row, column));
    wait_for_input();                      // moving with the left button held: a new click
    ASSERT_TRUE(take_click(row, column));
    EXPECT_EQ(row, 4);
    mouse_stop();
    EXPECT_FALSE(pc.mouse_reporting);
}

TEST_F(Primitives, NoMouseDriver) {
    // This PC is built with false as its second argument, and mouse_start leaves mouse_present at
    // 0 on it.
    platform::HeadlessPc bare(3, false);
    platform::set_pc(&bare);
    mouse_start();
    EXPECT_EQ(mouse_present, 0);
    mouse_stop();
}

TEST_F(Primitives, NumLockTouchesOnlyItsBit) {
    struct Row {
        std::uint8_t before;
        int on;
        std::uint8_t after;
    } rows[] = {{0x00, 1, 0x20}, {0xFF, 0, 0xDF}, {0x20, 1, 0x20}, {0x45, 0, 0x45}, {0x45, 1, 0x65}};
    for (const Row& r : rows) {
        pc.keyboard_flags = r.before;
        set_num_lock(r.on);
        EXPECT_EQ(pc.keyboard_flags, r.after) << int(r.before) << " " << r.on;
    }
}

TEST_F(Primitives, BeepLengths) {
    struct Row {
        std::uint16_t duration, frequency;
        std::uint32_t elapsed;
        bool sounded;
    } rows[] = {{5, 500, 75, true}, {200, 500, 200, true}, {75, 100, 75, true}, {3, 100, 75, true},
                {5, 0, 5, false},   {0, 0, 0, false}};
    for (const Row& r : rows) {
        // A fresh PC per row keeps millis() and the beep list counting from zero.
        platform::HeadlessPc fresh;
        platform::set_pc(&fresh);
        beep(r.duration, r.frequency);
        EXPECT_EQ(fresh.millis(), r.elapsed) << r.duration << " ms at " << r.frequency;
        ASSERT_EQ(fresh.beeps.size(), r.sounded ? 1u : 0u);
        if (r.sounded) {
            EXPECT_EQ(fresh.beeps[0].duration, r.elapsed);
            EXPECT_EQ(fresh.beeps[0].frequency, r.frequency);
        }
    }
}

TEST_F(Primitives, DelayWaitsTheCount) {
    delay_ms(1000);
    EXPECT_EQ(pc.millis(), 1000u);
    // A zero delay adds no time.
    delay_ms(0);
    EXPECT_EQ(pc.millis(), 1000u);
}

TEST_F(Primitives, GetKeyGivesKeyCodes) {
    // Plain keys come back as their ASCII code, and extended keys as 0x200 plus the scan code; for
    // example, F1's scan code 0x3B gives 0x23B.
    pc.keys({'a', key_f1, key_alt_f1, key_shift_tab, key_enter, key_alt_x});
    EXPECT_EQ(get_key(), 0x61);
    EXPECT_EQ(get_key(), 0x23B);
    EXPECT_EQ(get_key(), 0x268);
    EXPECT_EQ(get_key(), 0x20F);
    EXPECT_EQ(get_key(), 13);
    EXPECT_EQ(get_key(), 0x22D);
}

TEST_F(Primitives, CursorShapeAndPosition) {
    set_cursor_visible(0);
    EXPECT_FALSE(pc.cursor_visible());
    EXPECT_EQ(pc.cursor_start_line(), 0x20);
    set_cursor_visible(1);
    EXPECT_TRUE(pc.cursor_visible());
    EXPECT_EQ(pc.cursor_start_line(), 5);
    EXPECT_EQ(pc.cursor_end_line(), 7);
    move_cursor(25, 80);
    // move_cursor takes 1-based positions, while the PC keeps them 0-based.
    EXPECT_EQ(pc.cursor_row(), 24);
    EXPECT_EQ(pc.cursor_col(), 79);
}
