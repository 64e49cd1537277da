// The pick-list menu: draws a framed list of items, moves a highlight bar
// with the cursor keys and first letters, accepts with Enter, a function key
// or a click, and hands every other extended key back to the caller.
#include "screen/picklist.h"

#include <algorithm>
#include <cstring>

#include "screen/boxes.h"

namespace {

struct Layout {
    int top, left, n, w;
    const char* items[max_list_lines];
};

// The part of an item the letter search looks at: after the first blank
// for items that open with '-', a blank or a digit (" 9600 ", "- none"),
// else the whole text.
const char* search_word(const char* item) {
    const char c = item[0];
    if (c != '-' && c != ' ' && !(c >= '0' && c <= '9')) return item;
    const char* p = std::strchr(item, ' ');
    if (p == nullptr) return "";
    while (*p == ' ') ++p;
    return p;
}

// The next item after h (wrapping) whose search word opens with the key's
// character or the character 32 below it; h when none does.
int letter_search(const Layout& list, int h, int key) {
    for (int step = 1; step <= list.n; ++step) {
        int i = (h - 1 + step) % list.n + 1;
        const char first = search_word(list.items[i - 1])[0];
        if (first != '\0' && (first == key || first == key - 32)) return i;
    }
    return h;
}

void draw_item(const Layout& list, int i, attr_word back, attr_word fore) {
    if (i < 1 || i > list.n) return;  // an empty list has no item to draw
    put_text(list.top + i, list.left + 1, back, fore, list.items[i - 1]);
}

// The saved rectangle covers the frame, its shadow and a margin; a list too
// large for the buffer keeps only the rows that fit.
void save_under_list(const Layout& list, bool on) {
    if (!on) return;
    const int width = list.w + 7;
    const int rows = std::min(list.n + 5, 2000 / width);
    save_area(list.top, list.left, list.top + rows - 1, list.left + list.w + 6, screen_save_buffer);
}

void restore_under_list(const Layout& list, bool on) {
    if (!on) return;
    const int width = list.w + 7;
    const int rows = std::min(list.n + 5, 2000 / width);
    restore_area(list.top, list.left, list.top + rows - 1, list.left + list.w + 6, screen_save_buffer);
}

}  // namespace

int pick_list(int top, int left, attr_word back, attr_word item_fore, int style, attr_word frame_fore,
              int shadow, const char* items, const char* title, attr_word marker_fore, int save_under,
              int page_marks) {
    set_fixed_attributes();
    Layout list{top, left, 0, 0, {}};
    list.n = line_list_lines(items, list.items, max_list_lines);
    int longest = 0;
    for (int i = 0; i < list.n; ++i) longest = std::max(longest, static_cast<int>(std::strlen(list.items[i])));
    list.w = std::max(10, longest);
    const int bottom = top + list.n + 1;
    const bool saving = save_under == 1;

    mouse_hide();
    save_under_list(list, saving);
    draw_box(top, left, bottom, left + list.w + 2, back, style, frame_fore, shadow);
    put_text(bottom, left + 2, back, marker_fore, "[Esc]");
    if (page_marks == 1) put_text(bottom, left + 8, back, marker_fore, "[PgUp] [PgDn]");
    if (title != nullptr) {
        const int t = static_cast<int>(std::strlen(title));
        put_text(top, left + 2 + list.w / 2 - t / 2, back, marker_fore, title);
    }
    for (int i = 1; i <= list.n; ++i) draw_item(list, i, back, item_fore);
    int h = current_item >= 1 && current_item <= list.n ? current_item : 1;
    draw_item(list, h, hilite_back, hilite_fore);
    // The driver's show counter stops at "shown", so one show stands for one per pass.
    mouse_show();

    bool accept = false;
    int key = 0;
    for (;;) {
        if (key == key_enter || accept) {
            restore_under_list(list, saving);
            return h;
        }
        current_item = h;
        key = 0;
        bool input = false;
        while (key_waiting()) {
            key = get_key();
            input = true;
        }

        int row, column;
        if (take_click(row, column)) {
            input = true;
            if (row >= top + 1 && row <= top + list.n && column >= left + 1 && column <= left + list.w + 1) {
                draw_item(list, h, back, item_fore);
                h = row - top;
                draw_item(list, h, hilite_back, hilite_fore);
                restore_under_list(list, saving);
                return h;
            }
            if (row == bottom && column >= left + 2 && column <= left + 6) {
                restore_under_list(list, saving);
                return 0;
            }
            if (page_marks == 1 && row == bottom && column >= left + 10 && column <= left + 13) {
                restore_under_list(list, saving);
                return key_pgup;
            }
            if (page_marks == 1 && row == bottom && column >= left + 16 && column <= left + 19) {
                restore_under_list(list, saving);
                return key_pgdn;
            }
        }

        const int before = h;
        if (key >= key_f1 && key <= key_f10) {
            const int k = key - key_f1 + 1;
            if (k <= list.n) h = k;
            accept = true;
        } else if (key >= key_shift_f1 && key <= key_shift_f1 + 9) {
            const int k = key - key_shift_f1 + 11;
            if (k <= list.n) h = k;
            accept = true;
        } else if (key == key_esc) {
            restore_under_list(list, saving);
            return 0;
        } else if (key == key_up) {
            h = h == 1 ? list.n : h - 1;
        } else if (key == key_down) {
            h = h == list.n ? 1 : h + 1;
        } else if (key == key_left || key == key_right) {
            // the list has no columns
        } else if (key >= 0x41 && key <= 0x7A) {
            h = letter_search(list, h, key);
        } else if (key >= 0x200) {
            restore_under_list(list, saving);
            return key;
        }
        if (h != before) {
            draw_item(list, before, back, item_fore);
            draw_item(list, h, hilite_back, hilite_fore);
        }
        if (!input) wait_for_input();
    }
}
