// Date entry on the headless PC: the date texts and their two display forms,
// the panel's fields, refusal of a date the machine does not take, and the
// background the panel restores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/date.h"
#include "screen/screen.h"

namespace {

// Attribute words with the colour in the high byte: cyan background (3) and bright white
// foreground (F), which combine to 0x3F.
constexpr attr_word back = 0x3000, fore = 0x0F00;

class DateTest : public ::testing::Test {
protected:
    platform::HeadlessPc pc;

    void SetUp() override {
        platform::set_pc(&pc);
        set_fixed_attributes();
    }
    // The PC pointer is cleared after each test, so nothing keeps pointing at the destroyed
    // fixture pc.
    void TearDown() override { platform::set_pc(nullptr); }

    // An ASSERT inside a helper returns only from the helper, so the calling test goes on after a
    // refused date.
    void today_is(int year, int month, int day) { ASSERT_TRUE(pc.set_date(year, month, day)); }

    // Reads each cell through pc.cell in row order, from row 1, column 1 to row 25, column 80.
    std::vector<std::uint16_t> cells() const {
        std::vector<std::uint16_t> v;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) v.push_back(pc.cell(r, c));
        return v;
    }
};

// Mode 0 only fills the date texts. Mode 2 draws them on one line as weekday, day-month-year, with
// no leading zeros. The rows include a leap day (29 February 2000) and a Sunday (6 January 1980).
TEST_F(DateTest, TextsFromTheSystemDate) {
    struct Row {
        int year, month, day;
        const char *y, *m, *d, *weekday, *line;
    };
    const Row rows[] = {
        {1990, 1, 1, "1990", "1", "1", "Monday", " Monday 1-Jan-1990 "},
        {2000, 2, 29, "2000", "2", "29", "Tuesday", " Tuesday 29-Feb-2000 "},
        {1999, 12, 31, "1999", "12", "31", "Friday", " Friday 31-Dec-1999 "},
        {2024, 9, 4, "2024", "9", "4", "Wednesday", " Wednesday 4-Sep-2024 "},
        {1980, 1, 6, "1980", "1", "6", "Sunday", " Sunday 6-Jan-1980 "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        today_is(r.year, r.month, r.day);
        // The screen is filled with 'A' on grey, so any cell that mode 0 drew would differ from
        // the snapshot.
        pc.fill(0x0741);
        const auto before = cells();
        show_date(5, 10, back, fore, 0);  // fills the texts, draws nothing
        EXPECT_STREQ(date_year, r.y);
        EXPECT_STREQ(date_month, r.m);
        EXPECT_STREQ(date_day, r.d);
        EXPECT_STREQ(date_weekday, r.weekday);
        EXPECT_EQ(cells(), before);

        show_date(5, 10, back, fore, 2);
        const std::string line = r.line;
        EXPECT_EQ(pc.text(5, 10, static_cast<int>(line.size())), line);
        EXPECT_EQ(pc.attr(5, 10), (back | fore) >> 8);
    }
}

TEST_F(DateTest, PanelFormShowsEachTextBesideItsLabel) {
    today_is(2024, 9, 4);
    // Mode 1 draws a framed panel with labels padded to ten characters. The values therefore start
    // at column 20, as in "Year =    2024".
    show_date(5, 10, back, fore, 1);
    EXPECT_EQ(pc.text(5, 10, 14), "Year =    2024");
    EXPECT_EQ(pc.text(6, 10, 11), "Month =   9");
    EXPECT_EQ(pc.text(7, 10, 11), "Day =     4");
    EXPECT_EQ(pc.text(8, 10, 19), "Weekday = Wednesday");
    EXPECT_EQ(pc.ch(4, 9), 0xD5);   // frame corner, double top and single sides
    EXPECT_EQ(pc.ch(9, 31), 0xBE);  // rows 4-9, columns 9-31
}

TEST_F(DateTest, EnteredDateBecomesTheSystemDate) {
    today_is(1990, 1, 1);
    pc.fill(0x1E2E);
    const auto before = cells();
    // The year takes four digits, the month two and the day two. Each field moves on once it is
    // full, and the final Enter closes the notice.
    pc.type("1999").type("12").type("31").key(key_enter);  // each field ends when full; then the notice
    EXPECT_EQ(enter_date(5, 10, fore, back), 0);
    EXPECT_TRUE(pc.script_done());
    platform::Pc::Date d = pc.get_date();
    EXPECT_EQ(d.year, 1999);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    // Every cell under the panel must be back as filled before the entry.
    EXPECT_EQ(cells(), before);
}

TEST_F(DateTest, FieldsStartFromTodaysDate) {
    today_is(2001, 5, 7);
    // No key is queued, so entry stops in the first field with all three fields drawn from the
    // current date.
    EXPECT_THROW(enter_date(5, 10, fore, back), platform::ScriptDry);
    EXPECT_EQ(pc.text(5, 10, 24), "  Enter the year:   2001");
    EXPECT_EQ(pc.text(6, 10, 22), "  Enter the month:  5 ");
    EXPECT_EQ(pc.text(7, 10, 22), "  Enter the day:    7 ");
}

TEST_F(DateTest, EmptiedMonthIsRefused) {
    today_is(2001, 5, 17);
    // Enter keeps the year, two Del presses empty the month and Enter leaves it. The two further
    // Enters must all be consumed. The result is 255 and the system date stays as it was.
    pc.key(key_enter).keys({key_del, key_del, key_enter}).key(key_enter).key(key_enter);
    EXPECT_EQ(enter_date(5, 10, fore, back), 255);
    EXPECT_TRUE(pc.script_done());
    platform::Pc::Date d = pc.get_date();
    EXPECT_EQ(d.year, 2001);
    EXPECT_EQ(d.month, 5);
    EXPECT_EQ(d.day, 17);
}

TEST_F(DateTest, DayThatTheMonthLacksIsRefused) {
    today_is(2001, 5, 17);
    // February has no 30th, so the date is refused with 255 and the month stays 5.
    pc.key(key_enter).type("2").key(key_enter).type("30").key(key_enter);
    EXPECT_EQ(enter_date(5, 10, fore, back), 255);
    EXPECT_EQ(pc.get_date().month, 5);
}

TEST_F(DateTest, EscDoesNotCancel) {
    today_is(2001, 5, 17);
    // Esc leaves the year field and moves on instead of cancelling. The month is typed over as 1,
    // and Esc passes the day and then the notice.
    pc.key(key_esc).type("1").key(key_esc).key(key_esc).key(key_enter);  // month typed over, then Esc
    EXPECT_EQ(enter_date(5, 10, fore, back), 0);
    EXPECT_EQ(pc.get_date().month, 1);
    EXPECT_EQ(pc.get_date().day, 17);
}

TEST_F(DateTest, ErrorBoxInAFieldDoesNotSpoilTheRestoredBackground) {
    today_is(2001, 5, 17);
    pc.fill(0x1E2E);
    // Index (r-1)*80+40 is column 41 of each row. Each row gets its own letter on 0x47, so a
    // restore that shifts or drops a cell shows.
    for (int r = 1; r <= 25; ++r) pc.video_memory()[(r - 1) * 80 + 40] = static_cast<std::uint16_t>(0x4700 | ('a' + r));
    const auto before = cells();
    // Typing x into the numeric year brings up the Number Required box, and Esc closes it. The
    // four Enters then pass the three fields and the notice.
    pc.type("x").key(key_esc);  // "Number Required", closed
    pc.keys({key_enter, key_enter, key_enter, key_enter});
    EXPECT_EQ(enter_date(5, 10, fore, back), 0);
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(cells(), before);
}

}  // namespace
