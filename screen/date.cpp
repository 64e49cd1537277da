// Date entry: the system date read into four texts (show_date, which can
// also draw them as a panel or a line) and a panel that edits year, month
// and day and asks the machine to set that date (enter_date).
#include "screen/date.h"

#include <cstdio>
#include <cstring>

#include "platform/pc.h"
#include "screen/boxes.h"
#include "screen/field.h"

char date_year[5], date_month[4], date_day[3], date_weekday[10];

namespace {

const char* const weekday_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The panel's own save area: an error box opened from one of its fields
// saves into the error box's buffer and must not overwrite this one.
constexpr int saved_rows = 7, saved_cols = 29;
cell date_save_area[saved_rows * saved_cols];

// Leading blanks skipped, an optional sign, decimal digits up to the first other character.
int text_number(const char* text) {
    while (*text == ' ') ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    int value = 0;
    for (; *text >= '0' && *text <= '9' && value < 100000; ++text) value = value * 10 + (*text - '0');
    return negative ? -value : value;
}

// A one-digit text gets a blank, so the field editor shows it as the starting value.
void widen(char* text) {
    if (std::strlen(text) == 1) std::strcat(text, " ");
}

}  // namespace

void show_date(int row, int column, attr_word back, attr_word fore, int mode) {
    platform::Pc::Date d = platform::pc().get_date();
    std::snprintf(date_year, sizeof date_year, "%d", d.year);
    std::snprintf(date_month, sizeof date_month, "%d", d.month);
    std::snprintf(date_day, sizeof date_day, "%d", d.day);
    std::snprintf(date_weekday, sizeof date_weekday, "%s", weekday_names[d.weekday % 7]);

    if (mode == 1) {
        draw_box(row - 1, column - 1, row + 4, column + 21, back, frame_mixed, fore, 1);
        const char* labels[4] = {"Year = ", "Month = ", "Day = ", "Weekday = "};
        const char* texts[4] = {date_year, date_month, date_day, date_weekday};
        for (int i = 0; i < 4; ++i) {
            put_text(row + i, column, back, fore, labels[i]);
            put_text(row + i, column + 10, back, fore, texts[i]);
        }
    } else if (mode == 2) {
        std::snprintf(date_month, sizeof date_month, "%s", month_names[(d.month - 1) % 12]);
        char line[40];
        std::snprintf(line, sizeof line, " %s %s-%s-%s ", date_weekday, date_day, date_month, date_year);
        put_text(row, column, back, fore, line);
    }
}

int enter_date(int row, int column, attr_word fore, attr_word back) {
    set_fixed_attributes();
    save_area(row - 1, column - 1, row + 5, column + 27, date_save_area);
    show_date(row, column, back, fore, 0);
    widen(date_month);
    widen(date_day);
    draw_box(row - 1, column - 1, row + 4, column + 25, back, frame_mixed, fore, 1);

    struct Field {
        const char* prompt;
        char* text;
        int width;
    };
    const Field fields[3] = {{"  Enter the year:  ", date_year, 4},
                             {"  Enter the month: ", date_month, 2},
                             {"  Enter the day:   ", date_day, 2}};
    for (int i = 0; i < 3; ++i)
        edit_field(row + i, column, fields[i].prompt, fore, back, fields[i].width, fore, fields[i].text, show_value, 0,
                   0, 0);
    // Every field is edited whatever ended the one before: there is no way to cancel.
    for (int i = 0; i < 3; ++i)
        edit_field(row + i, column, fields[i].prompt, fore, back, fields[i].width, fore, fields[i].text,
                   switch_num_lock | show_value | numeric_only | auto_exit, 1, 0, 0);

    bool accepted = platform::pc().set_date(text_number(date_year), text_number(date_month), text_number(date_day));
    strike_enter_box(20, 20);
    restore_area(row - 1, column - 1, row + 5, column + 27, date_save_area);
    return accepted ? 0 : 255;
}
