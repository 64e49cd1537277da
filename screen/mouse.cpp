// The mouse: driver start and stop, pointer, the event handler that keeps
// the three mouse words, and the click rule.
#include "platform/pc.h"
#include "screen/screen.h"

void mouse_start() {
    platform::pc().mouse_enable();
    // The reset reports whether a driver answered; only then is the handler installed, for moves
    // and left presses, and the pointer shown.
    mouse_present = platform::pc().mouse_reset() ? 1 : 0;
    if (mouse_present == 1) {
        platform::pc().mouse_install_handler(mouse_event_handler,
                                             platform::mouse_moved | platform::mouse_left_pressed);
        mouse_show();
    }
}

void mouse_stop() {
    platform::pc().mouse_reset();
    platform::pc().mouse_disable();
}

void mouse_show() {
    if (mouse_present) platform::pc().mouse_show();
}

void mouse_hide() {
    if (mouse_present) platform::pc().mouse_hide();
}

void mouse_move_to(int row, int column) {
    // The driver counts 8 units per text cell, so row 3, column 5 becomes x 32, y 16.
    if (mouse_present)
        platform::pc().mouse_set_position(static_cast<std::uint16_t>((column - 1) * 8),
                                          static_cast<std::uint16_t>((row - 1) * 8));
}

bool take_click(int& row, int& column) {
    platform::pc().poll_input();
    // The buttons word must be exactly 1, the left button alone; clearing it makes each press
    // count once, and the position maps back as y/8+1, so y 16 gives row 3.
    if (mouse_present != 1 || mouse_buttons != 1) return false;
    mouse_buttons = 0;
    row = mouse_y / 8 + 1;
    column = mouse_x / 8 + 1;
    return true;
}

void mouse_event_handler() {
    platform::MouseState s = platform::pc().mouse_query();
    mouse_buttons = s.buttons;
    mouse_x = s.x;
    mouse_y = s.y;
}
