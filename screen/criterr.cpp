// The critical-error handler. The file services of the emulated PC call it
// for a device-level failure, in the middle of the failing call; it asks in a
// box of its own whether to retry the call, fail it or end the program. It
// keeps nothing between calls and touches no file: a retried call that fails
// again shows the box afresh over the same screen.
#include "screen/criterr.h"

#include "screen/field.h"
#include "screen/screen.h"

namespace {
const char* const device_texts[] = {
    "Attempt to write on write-protected disk",
    "Unknown Unit",
    "Drive Not Ready",
    "Unknown Command",
    "CRC error in data",
    "Bad Drive Request Structure Length",
    "Seek Error",
    "Unknown Media Type",
    "Sector Not Found",
    "Printer is Out of Paper",
    "Write Fault",
    "Read Fault",
    "General Failure",
};
constexpr int general_failure = 12;

// The rectangle under the box and its shadow.
constexpr int save_top = 10, save_left = 5, save_bottom = 24, save_right = 62;
}  // namespace

const char* device_error_text(int device_code) {
    if (device_code < 0 || device_code > general_failure) device_code = general_failure;
    return device_texts[device_code];
}

platform::CriticalAnswer critical_error_handler(int device_code) {
    set_fixed_attributes();
    // Its own save area: the shared buffer may hold the screen under the caller's pick list.
    cell saved[(save_bottom - save_top + 1) * (save_right - save_left + 1)];
    save_area(save_top, save_left, save_bottom, save_right, saved);

    draw_box(10, 5, 22, 60, alert_back, frame_double, alert_fg, 1);
    put_text(11, 10, alert_back, alert_fg, "  WARNING!! Error Occurred");
    put_text(14, 10, alert_back, alert_fg, device_error_text(device_code));
    put_text(16, 8, alert_back, alert_fg, "   (R)etry last operation");
    put_text(17, 8, alert_back, alert_fg, "   (F)ail  RETURN to the running program");
    put_text(18, 8, alert_back, alert_fg, "   (Q)uit  ABORT program and return to DOS");

    // Any way of leaving the field ends the input; only the first character counts.
    // Black on the monochrome highlight (black too) would hide the question: normal video there.
    const attr_word prompt_fore = video_segment == 0xB800 ? 0x0000 : 0x0700;
    char answer[3] = "";
    edit_field(20, 8, "    (R)etry, (F)ail, or (Q)uit?   ", prompt_fore, hilite_back, 2, hilite_fore, answer,
               force_upper, 1, 0, 0);

    restore_area(save_top, save_left, save_bottom, save_right, saved);
    switch (answer[0]) {
    case 'F': return platform::CriticalAnswer::fail;
    case 'Q': return platform::CriticalAnswer::quit;
    default: return platform::CriticalAnswer::retry;
    }
}
