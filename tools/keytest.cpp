// keytest: shows the key codes and clicks that the screen library receives
// from this terminal, exactly as setup would get them. Each key read by
// get_key adds "key 0x%03X", each click "click row %d column %d", newest at
// the bottom of the box. Ctrl-C (key 3) ends it. On a Linux console the box
// also names the keys of the screens that the keymap in force cannot send.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "screen/screen.h"

namespace {

constexpr int top = 2, left = 16, bottom = 23, right = 64;
constexpr int width = right - left - 3;  // text inside the frame
constexpr attr_word back = 0x1000, fore = 0x0F00, text_fore = 0x0E00;

int list_top = top + 3;  // under the title, the notes and their rule
int list_rows = bottom - list_top;
std::deque<std::string> lines;

// The keys the screens use: F1-F10 and Shift-F1..F10 (pick lists), Ctrl-F1..F7
// (colours), Alt-F1 (help), Shift-Tab (back a field).
bool screens_use(int key) {
    return (key >= key_f1 && key < key_f1 + 10) || (key >= key_shift_f1 && key < key_shift_f1 + 10) ||
           (key >= key_ctrl_f1 && key < key_ctrl_f1 + 7) || key == key_alt_f1 || key == key_shift_tab;
}

// "Shift-F9 Shift-F10 Ctrl-F1..F7 Alt-F1": runs of three or more keys shortened.
std::string key_list(const std::vector<int>& keys) {
    struct Group { int first; const char* name; };
    static const Group groups[] = {{key_f1, ""}, {key_shift_f1, "Shift-"}, {key_ctrl_f1, "Ctrl-"}, {key_alt_f1, "Alt-"}};
    std::string out;
    auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    for (const Group& g : groups) {
        for (int f = 0; f < 10; ++f) {
            auto has = [&](int n) { return std::count(keys.begin(), keys.end(), g.first + n) > 0; };
            if (!has(f)) continue;
            int last = f;
            while (last + 1 < 10 && has(last + 1)) ++last;
            const std::string first_name = std::string(g.name) + "F" + std::to_string(f + 1);
            if (last - f >= 2) {
                add(first_name + "..F" + std::to_string(last + 1));
                f = last;
            } else {
                add(first_name);
            }
        }
    }
    if (std::count(keys.begin(), keys.end(), key_shift_tab)) add("Shift-Tab");
    return out;
}

// The notes under the title: what this console's keymap cannot send.
std::vector<std::string> notes() {
    const platform::ConsoleKeys* console = platform::console_keymap_keys();
    if (!console) return {};
    std::vector<int> missing;
    for (int key : console->cannot_send)
        if (screens_use(key)) missing.push_back(key);
    if (missing.empty()) return {"This console's keymap sends every key."};
    return {"This console's keymap cannot send:", "  " + key_list(missing)};
}

void draw_frame() {
    clear_screen();
    draw_box(top, left, bottom, right, back, frame_double, fore, 1);
    put_text(top, left + 18, back, fore, " Key tester ");
    put_text(top + 1, left + 2, back, fore, "Press keys or click; Ctrl-C ends.");
    const std::vector<std::string> text = notes();
    for (std::size_t i = 0; i < text.size(); ++i)
        put_text(top + 2 + static_cast<int>(i), left + 2, back, fore, text[i].substr(0, width).c_str());
    const int rule = top + 2 + static_cast<int>(text.size());
    for (int c = left + 1; c < right; ++c) screen_cell(rule, c) = static_cast<cell>(((back | fore) & 0xFF00) | 0xC4);
    list_top = rule + 1;
    list_rows = bottom - list_top;
}

void show_lines() {
    for (int i = 0; i < list_rows; ++i) {
        std::size_t first = lines.size() > static_cast<std::size_t>(list_rows) ? lines.size() - list_rows : 0;
        std::size_t at = first + static_cast<std::size_t>(i);
        std::string text = at < lines.size() ? lines[at] : "";
        text.resize(static_cast<std::size_t>(width), ' ');
        put_text(list_top + i, left + 2, back, text_fore, text.c_str());
    }
}

void add_line(const std::string& line) {
    lines.push_back(line);
    if (lines.size() > static_cast<std::size_t>(list_rows)) lines.pop_front();
    show_lines();
}

}  // namespace

int main() {
    std::string error;
    auto machine = platform::start_terminal(error);
    if (!machine) {
        std::fprintf(stderr, "keytest: %s\n", error.c_str());
        return 1;
    }
    platform::set_pc(machine.get());
    video_segment = machine->video_mode() == 7 ? 0xB000 : 0xB800;
    set_fixed_attributes();
    set_cursor_visible(0);
    mouse_start();
    draw_frame();
    show_lines();

    char line[48];
    for (;;) {
        int row, column;
        if (key_waiting()) {
            int key = get_key();
            if (key == 3) break;
            std::snprintf(line, sizeof line, "key 0x%03X", key);
            add_line(line);
        } else if (take_click(row, column)) {
            std::snprintf(line, sizeof line, "click row %d column %d", row, column);
            add_line(line);
        } else {
            wait_for_input();
        }
    }
    machine->restore_video_mode();
    mouse_stop();
    set_cursor_visible(1);
    return 0;
}
