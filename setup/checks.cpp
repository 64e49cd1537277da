// The Check Printing screen: a sub-menu for the cheque type and the three
// pairs of printer escape sequences (paper sensor off and on, option codes 1
// and 2), each typed one code at a time. The record is written when the
// sub-menu is left.
#include <cstdio>
#include <cstring>

#include "screen/boxes.h"
#include "screen/field.h"
#include "screen/picklist.h"
#include "screen/screen.h"
#include "setup/checks.h"
#include "setup/screens.h"
#include "setup/settings.h"

// The buffer is zeroed before each read, so whatever is typed stays NUL-terminated; at most
// max_escape_codes bytes are ever filled.
unsigned char escape_sequence[80];

namespace {

// pick_list answers with the item's position, 1 to 5, and 5 is Exit.
const char menu_items[] =
    "  Set the Check Type A-K \0"
    "   Printer Paper Sensor  \0"
    "   Printer Option Code 1 \0"
    "   Printer Option Code 2 \0"
    "         Exit            \0"
    "~~";

const char code_help_lines[] =
    "  Escape codes can be entered in ASCII, DECIMAL or Hexadecimal format\0"
    "  Prefix the code with an   A for ascii   D for decimal X for hex\0"
    "     Ex.    ESC = X1B (hex)  D27 (decimal) \0"
    "  No code entry/blank field will terminate the escape sequence\0"
    "~~";

void show_info(const char* lines) {
    show_lines_box(3, 3, info_bg, frame_mixed, info_fg, info_fg, 0, lines, nullptr, 0);
}

// The settings field gets the sequence and zeros after it.
void store_sequence(std::uint8_t (&field)[15]) {
    // Zeroing first leaves no bytes of an earlier, longer sequence behind. strnlen caps the copy
    // at 14 bytes, so the 15th byte always stays 0.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, escape_sequence, ::strnlen(reinterpret_cast<const char*>(escape_sequence), max_escape_codes));
}

}  // namespace

void check_printing_screen() {
    current_item = 1;
    int r;
    // The frame is redrawn on each pass because the sub-screens draw over it.
    do {
        draw_box(1, 1, 25, 80, screen_bg, frame_double, screen_fg, 0);
        r = pick_list(2, 20, menu_bg, menu_fg, frame_mixed, menu_fg, 1, menu_items, " Setup   Menu ", menu_fg, 0, 0);
        switch (r) {
        case 1: ask_check_type(); break;
        case 2: enter_sensor_codes(); break;
        case 3: enter_option_codes(1); break;
        case 4: enter_option_codes(2); break;
        default: break;  // a key handed back by the list only shows the menu again
        }
    } while (r != 0 && r != 5);
    // Settings are written once, when the sub-menu is left, not after each change.
    save_settings();
}

void ask_check_type() {
    // The answer starts blank, and check_type_of gives 0 for anything outside A-K, so a blank
    // answer stores type 0.
    char answer[5] = "  ";
    edit_field(6, 3, "Check Type [A-K] ", menu_fg, menu_bg, 4, menu_fg, answer, show_value | force_upper | auto_exit,
               1, 1, 0);
    settings.chk_type = static_cast<std::uint16_t>(check_type_of(answer));
}

void enter_sensor_codes() {
    show_info("                      Paper Sensor\0"
              "  Please enter the Paper Sensor DISABLE codes from your manual \0"
              "               Enter the codes one at a time.\0"
              "~~");
    read_escape_sequence(1);
    store_sequence(settings.sensor_off_codes);
    strike_enter_box(20, 30);

    show_info("                      Paper Sensor\0"
              "  Please enter the Paper Sensor ENABLE codes from your manual \0"
              "               Enter the codes one at a time.\0"
              "~~");
    read_escape_sequence(0);
    store_sequence(settings.sensor_on_codes);
    strike_enter_box(20, 30);
}

void enter_option_codes(int option) {
    show_info(option == 1 ? "                      Control Code 1\0"
                            "  Please enter the TURN ON then TURN OFF codes from your manual \0"
                            "             Enter the codes one at a time.\0"
                            "~~"
                          : "                      Control Code 2\0"
                            "  Please enter the TURN ON then TURN OFF codes from your manual \0"
                            "             Enter the codes one at a time.\0"
                            "~~");
    read_escape_sequence(1);
    store_sequence(option == 1 ? settings.opt1_on_codes : settings.opt2_on_codes);
    strike_enter_box(20, 30);
    read_escape_sequence(0);
    store_sequence(option == 1 ? settings.opt1_off_codes : settings.opt2_off_codes);
    strike_enter_box(20, 30);
}

void read_escape_sequence(int on) {
    char answer[5] = "";
    for (int row = 14; row <= 23; ++row)
        edit_field(row, 3, "                                         ", screen_bg, screen_bg, 4, screen_bg, answer, 0, 0,
                   0, 0);
    show_lines_box(9, 3, info_bg, frame_mixed, info_fg, info_fg, 0, code_help_lines, nullptr, 0);

    // Zeroing here means an early return still leaves a properly ended sequence.
    std::memset(escape_sequence, 0, sizeof escape_sequence);
    std::size_t held = 0;
    const char* word = on ? "ON " : "OFF";
    // The settings field holds 14 codes and the screen has rows for 11 answers.
    for (int n = 1; n <= max_code_answers && held < max_escape_codes; ++n) {
        char prompt[48];
        // For example, the ON word and n = 3 give " ON  Escape Character Code number 03".
        std::snprintf(prompt, sizeof prompt, " %s Escape Character Code number %2.2d", word, n);
        // Reset to four blanks each time, so an untouched answer ends the sequence.
        std::memcpy(answer, "    ", 5);
        edit_field(14 + n, 3, prompt, screen_fg, screen_bg, 4, screen_fg, answer, force_upper | auto_exit, 1, 0, 0);
        if (answer_ends_sequence(answer)) return;
        std::string codes = answer_codes(answer);
        // For example, with 13 bytes held, a two-byte answer would make 15; the answer is refused
        // whole and the 13 bytes already held are kept.
        if (held + codes.size() > max_escape_codes) {
            error_box(20, 20, " The escape sequence is full: this code was not added ", nullptr);
            return;
        }
        std::memcpy(escape_sequence + held, codes.data(), codes.size());
        held += codes.size();
    }
}
