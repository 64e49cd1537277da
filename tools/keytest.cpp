// keytest: shows the key codes and clicks that the screen library receives
// from this terminal, exactly as setup would get them. Each key read by
// get_key adds "key 0x%03X" and the key's name, each click "click row %d
// column %d", newest at the bottom of the box; the box also shows TERM and
// the terminal family the input decoder reads it as, and who the terminal
// said it is (name and version) when asked. With --log FILE every line is
// appended to FILE as it is shown (the identity once its answers are in), for
// a bug report. Ctrl-C (key 3) ends it. On a Linux console the box also names
// the keys of the screens that the keymap in force cannot send.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/terminal.h"
#include "program.h"
#include "screen/screen.h"

namespace {

constexpr int top = 2, left = 16, bottom = 23, right = 64;
constexpr int width = right - left - 3;  // text inside the frame
constexpr attr_word back = 0x1000, fore = 0x0F00, text_fore = 0x0E00;

int list_top = top + 4;  // under the title, the notes and their rule
int list_rows = bottom - list_top;
std::deque<std::string> lines;
std::FILE* log_file = nullptr;

constexpr const char* usage_text =
    "usage: keytest [--log FILE] [--help | --version]\n"
    "Shows the key codes and clicks that setup's screen library receives from\n"
    "this terminal. Ctrl-C ends it.\n";

// The keys the screens use: F1-F10 and Shift-F1..F10 (pick lists), Ctrl-F1..F7
// (colours), Alt-F1 (help), Shift-Tab (back a field).
bool screens_use(int key) {
    return (key >= key_f1 && key < key_f1 + 10) || (key >= key_shift_f1 && key < key_shift_f1 + 10) ||
           (key >= key_ctrl_f1 && key < key_ctrl_f1 + 7) || key == key_alt_f1 || key == key_shift_tab;
}

// "Shift-Tab Shift-F9 Shift-F10 Ctrl-F1..F7": keys in code order, a run of
// three or more function keys with the same modifier shortened.
std::string key_list(const std::vector<int>& keys) {
    auto modifier = [](const std::string& name) { return name.substr(0, name.rfind('-') + 1); };
    std::string out;
    for (std::size_t i = 0; i < keys.size();) {
        const std::string first = platform::key_name(keys[i]);
        std::size_t end = i + 1;
        while (end < keys.size() && keys[end] == keys[end - 1] + 1 &&
               modifier(platform::key_name(keys[end])) == modifier(first))
            ++end;
        out += (out.empty() ? "" : " ") + first;
        if (end - i >= 3) {
            const std::string last = platform::key_name(keys[end - 1]);
            out += ".." + last.substr(modifier(last).size());
        } else {
            end = i + 1;
        }
        i = end;
    }
    return out;
}

// Who the terminal said it is, as far as its answers have come.
std::string identity_line(const platform::IdentityState& id) {
    if (!id.asked) return "Terminal: not asked (no CSI sequences)";
    const std::string text = platform::identity_text(id.answers);
    if (!text.empty()) return "Terminal: " + text;
    return id.settled ? "Terminal: no answer" : "Terminal: asking...";
}

// The lines under the title: the terminal, who it is, and what a console's keymap cannot send.
std::vector<std::string> notes(const std::string& terminal, const std::string& identity) {
    const platform::ConsoleKeys* console = platform::console_keymap_keys();
    if (!console) return {terminal, identity};
    std::vector<int> missing;
    for (int key : console->cannot_send)
        if (screens_use(key)) missing.push_back(key);
    if (missing.empty()) return {terminal, identity, "This console's keymap sends every key."};
    return {terminal, identity, "This console's keymap cannot send:", "  " + key_list(missing)};
}

void log_line(const std::string& line) {
    if (log_file == nullptr) return;
    std::fprintf(log_file, "%s\n", line.c_str());
    std::fflush(log_file);
}

void draw_frame(const std::vector<std::string>& text) {
    clear_screen();
    draw_box(top, left, bottom, right, back, frame_double, fore, 1);
    put_text(top, left + 18, back, fore, " Key tester ");
    put_text(top + 1, left + 2, back, fore, "Press keys or click; Ctrl-C ends.");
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

void add_line(const std::string& line, bool to_log = true) {
    lines.push_back(line);
    if (lines.size() > static_cast<std::size_t>(list_rows)) lines.pop_front();
    show_lines();
    if (log_file == nullptr || !to_log) return;
    std::fprintf(log_file, "%s\n", line.c_str());
    if (std::fflush(log_file) != 0) {
        const std::string why = std::strerror(errno);
        std::fclose(log_file);
        log_file = nullptr;
        add_line("log not written: " + why, false);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc && log_file == nullptr) {
            log_file = std::fopen(argv[++i], "a");
            if (log_file == nullptr) {
                std::fprintf(stderr, "keytest: cannot open %s: %s\n", argv[i], std::strerror(errno));
                return 1;
            }
        } else {
            if (int status = standard_option(argv[i], "keytest", usage_text); status >= 0) return status;
            return usage_error(usage_text);  // an option this loop does not take
        }
    }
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
    const char* term = std::getenv("TERM");  // start_terminal() refuses to start without it
    const std::string terminal = std::string("TERM=") + term + " (" +
                                 platform::family_name(platform::term_family(term)) + " family)";
    platform::IdentityState id = platform::terminal_identity();
    std::string identity = identity_line(id);
    std::vector<std::string> text = notes(terminal, identity);
    draw_frame(text);
    show_lines();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 1 || id.settled) log_line(text[i]);

    char line[64];
    for (;;) {
        int row, column;
        const bool key = key_waiting();
        // The answers come with the input, before any key typed after them.
        if (!id.settled) {
            id = platform::terminal_identity();
            if (identity_line(id) != identity) {
                identity = identity_line(id);
                text[1] = identity;
                draw_frame(text);
                show_lines();
            }
            if (id.settled) log_line(identity);
        }
        if (key) {
            int key = get_key();
            if (key == 3) break;
            std::snprintf(line, sizeof line, "key 0x%03X  %s", key, platform::key_name(key).c_str());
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
    if (log_file != nullptr) std::fclose(log_file);
    return 0;
}
