// Keys, the hardware cursor and the Num Lock bit of the keyboard flag byte.
#include "platform/pc.h"
#include "screen/screen.h"

bool key_waiting() { return platform::pc().key_waiting(); }

// A zero from the first read marks an extended key; the second read gives its scan code, returned
// as 0x200 plus that code, so F1 (scan 0x3B) becomes 0x23B.
int get_key() {
    int ch = platform::pc().dos_read_char();
    if (ch != 0) return ch;
    return 0x200 | platform::pc().dos_read_char();
}

int last_waiting_key() {
    int key = 0;
    while (key_waiting()) key = get_key();
    return key;
}

void wait_for_input() { platform::pc().idle(); }

void set_cursor_visible(int on) {
    if (on == 1) platform::pc().set_cursor_shape(5, 7);
    else platform::pc().set_cursor_shape(0x20, 0x00);
}

void move_cursor(int row, int column) { platform::pc().set_cursor_position(row - 1, column - 1); }

// Only 1 sets and only 0 clears bit 0x20; any other value leaves the flag byte as it is.
void set_num_lock(int on) {
    auto& flags = platform::pc().keyboard_flags;
    if (on == 1) flags |= 0x20;
    else if (on == 0) flags &= static_cast<std::uint8_t>(~0x20);
}
