// The field editor: a prompt and a one-line field of fixed width, edited in a
// working copy that goes back to the caller's buffer on every way out.
//
// Keys come from the BIOS keyboard as character and scan code; each typed
// character is echoed with the attribute found under the cursor, so a caller
// that coloured the field differently keeps its colours. Deletions pull the
// tail of the field left and leave a NUL in the last position; the text
// handed back ends at the first NUL.
#include "screen/field.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/pc.h"
#include "screen/boxes.h"

namespace {

constexpr int scan_left = 0x4B;
constexpr int scan_right = 0x4D;
constexpr int scan_del = 0x53;

// How a key left the field, or `stay` when editing goes on.
constexpr int stay = 1;

struct Field {
    int row = 0;
    int first_col = 0;  // the field's first column
    int width = 0;
    int flags = 0;
    std::string work;  // width characters; work.c_str()[width] is the NUL after them
    int pos = 0;       // cursor position in the field, 0 to width
    bool typed = false;
    std::uint8_t echo_attr = 0;
    char* value = nullptr;

    void place_cursor() const { move_cursor(row, first_col + pos); }

    // The working copy up to its first NUL into the caller's buffer.
    void hand_back() const { std::strcpy(value, work.c_str()); }

    void delete_at(int d) {
        mouse_hide();
        for (int i = d; i < width; ++i) {
            work[static_cast<std::size_t>(i)] = work.c_str()[i + 1];
            screen_cell(row, first_col + i) =
                static_cast<cell>(echo_attr << 8 | static_cast<unsigned char>(work[static_cast<std::size_t>(i)]));
        }
        mouse_show();
        pos = d;
        place_cursor();
    }

    // True when the field may be left by Enter, Tab or an extended key.
    bool may_leave() {
        if (!(flags & required) || typed) return true;
        hand_back();
        error_box(20, 40, "  Data input is REQUIRED  ", "dat_req");
        return false;
    }

    void type_char(unsigned char ch) {
        if ((flags & numeric_only) && !(ch == '+' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))) {
            error_box(20, 40, "   Number Required   ", "num_req");
            return;
        }
        ch = field_char(ch, flags);
        work[static_cast<std::size_t>(pos)] = static_cast<char>(ch);
        typed = true;
        platform::pc().write_at_cursor(ch, echo_attr, 1);
        ++pos;
        place_cursor();
    }

    int handle(platform::KeyPair key) {
        if (key.ch == 0) {
            switch (key.scan) {
            case scan_left:
                if (pos > 0) --pos;
                place_cursor();
                return stay;
            case scan_right:  // past the last position the next pass decides
                ++pos;
                place_cursor();
                return stay;
            case scan_del:
                delete_at(pos);
                return stay;
            default:
                return may_leave() ? 0x200 + key.scan : stay;
            }
        }
        switch (key.ch) {
        case key_esc: return 0;
        case key_enter:
        case key_tab: return may_leave() ? -1 : stay;
        case key_backspace:
            if (pos > 0) delete_at(pos - 1);
            return stay;
        default:
            if (key.ch >= 0x20 && key.ch <= 0x7E) type_char(key.ch);
            return stay;
        }
    }

    int edit() {
        for (;;) {
            if ((flags & auto_exit) && pos >= width) return -1;
            if (pos >= width) {
                pos = width - 1;
                place_cursor();
            }
            echo_attr = static_cast<std::uint8_t>(platform::pc().read_at_cursor() >> 8);
            int click_row, click_col;
            if (take_click(click_row, click_col)) return -2;
            if (!key_waiting()) {
                wait_for_input();
                continue;
            }
            int result = handle(platform::pc().read_key());
            if (result != stay) return result;
        }
    }
};

}  // namespace

unsigned char field_char(unsigned char ch, int flags) {
    if (ch >= 0x41 && ch <= 0x7E) {
        if (flags & force_upper) ch &= static_cast<unsigned char>(~0x20);
        if (flags & force_lower) ch |= 0x20;
    }
    return ch;
}

int edit_field(int row, int column, const char* prompt, attr_word prompt_fore, attr_word back, int width,
               attr_word field_fore, char* value, int flags, int edit, int framed, int save_under) {
    const int prompt_len = prompt ? static_cast<int>(std::strlen(prompt)) : 0;
    const int top = row - 1, left = column - 1, bottom = row + 1, right = column + prompt_len + width + 3;

    Field f;
    f.row = row;
    f.first_col = column + prompt_len + 1;
    f.width = width;
    f.flags = flags;
    f.value = value;
    f.work.assign(static_cast<std::size_t>(width), ' ');

    if (save_under) save_area(top, left, bottom, right, screen_save_buffer);
    if (flags & switch_num_lock) set_num_lock(1);
    if ((flags & show_value) && std::strlen(value) > 1) {
        const std::size_t n = std::min(std::strlen(value), static_cast<std::size_t>(width));
        f.work.replace(0, n, value, n);
    }
    if (framed) draw_box(top, left, bottom, right, back, frame_double, field_fore, 0);
    if (flags & beep_on_open) beep(5, 500);
    if (prompt_len > 1) put_text(row, column, back, prompt_fore, prompt);
    put_text(row, f.first_col, back, field_fore, f.work.c_str());
    f.place_cursor();
    set_cursor_visible(1);
    if (!edit) return 0;

    const int result = f.edit();
    f.hand_back();
    set_cursor_visible(0);
    if (save_under) restore_area(top, left, bottom, right, screen_save_buffer);
    set_num_lock(0);
    return result;
}
