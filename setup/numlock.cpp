// The Num Lock screen: whether the main program switches Num Lock on in a
// numeric-only field. A warning box, one yes/no question that always starts
// from "N", and the record saved at once, whatever key ended the question.
#include <cstdint>

#include "screen/boxes.h"
#include "screen/field.h"
#include "screen/screen.h"
#include "setup/numlock.h"
#include "setup/screens.h"
#include "setup/settings.h"

void num_lock_screen() {
    static constexpr char warning[] =
        "                      Num Lock ON/OFF\0"
        " Warning! Some XT's with AT enhanced keyboards have problems\0"
        " with software setting the Num Lock key. I have not heard of\0"
        " any problems with 80286/80386/80486 cpus and this program  \0"
        " setting the Num Lock key.\0"
        "~~";

    draw_box(1, 1, 25, 80, screen_bg, frame_double, screen_fg, 0);
    show_lines_box(7, 8, info_bg, frame_mixed, info_fg, info_fg, 1, warning, nullptr, 0);

    // Two characters, so the field shows them (a one-character start value is not shown).
    char answer[4] = "N ";
    edit_field(20, 3, "Turn on Num Lock when a NUMERIC ONLY field is selected [N]/Y?", menu_fg, menu_bg, 3,
               menu_fg, answer, show_value | force_upper, 1, 1, 1);

    // Esc does not cancel: the answer counts however the field was left.
    settings.num_lock_on = static_cast<std::uint8_t>(num_lock_of(answer));
    save_settings();
}

int num_lock_of(const char* answer) { return answer[0] == 'Y' ? 1 : 0; }
