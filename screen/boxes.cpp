// The ready-made boxes: a box of text lines, the "Strike ENTER to continue"
// notice, the error box with its help and emergency exit, the "PLEASE WAIT"
// box, and the printer checks behind the help viewer's F7.
//
// Each box that stays open while others may open on top of it (the error box,
// the wait box) keeps its own save area, so closing a box restores exactly
// what was under it however boxes nest: help opened from an error box, the
// printer error box inside that help, and so on.
#include "screen/boxes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "screen/help.h"

namespace {

// A rectangle of the screen and the cells that were under it.
struct SavedArea {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::vector<cell> cells;

    SavedArea(int t, int l, int b, int r) : top(t), left(l), bottom(b), right(r) {
        cells.resize(static_cast<std::size_t>((b - t + 1) * (r - l + 1)));
        save_area(top, left, bottom, right, cells.data());
    }
    void restore() const { restore_area(top, left, bottom, right, cells.data()); }
};

// Every "PLEASE WAIT" shown and not yet removed, innermost last.
std::vector<SavedArea> wait_boxes;

int port_code() { return printer_port_setting ? *printer_port_setting : 0; }

}  // namespace

int line_list_lines(const char* list, const char** lines, int max_lines) {
    int n = 0;
    const char* p = list;
    for (;;) {
        if (*p == '\0') ++p;  // the pad byte that puts a string on an even address
        const char* end = p + std::strlen(p);
        if (std::memchr(p, '~', static_cast<std::size_t>(end - p)) != nullptr) return n;
        if (n == max_lines) return n;
        lines[n++] = p;
        p = end + 1;
    }
}

void show_lines_box(int top, int left, attr_word back, int style, attr_word text_fore, attr_word frame_fore,
                    int shadow, const char* lines, const char* title, attr_word title_fore) {
    const char* line[max_list_lines];
    const int n = line_list_lines(lines, line, max_list_lines);
    int w = 0;
    for (int i = 0; i < n; ++i) w = std::max(w, static_cast<int>(std::strlen(line[i])));

    draw_box(top, left, top + n + 1, left + w + 2, back, style, frame_fore, shadow);
    if (title != nullptr) {
        const int t = static_cast<int>(std::strlen(title));
        put_text(top, left + 2 + w / 2 - t / 2, back, title_fore, title);
    }
    for (int i = 0; i < n; ++i) put_text(top + 1 + i, left + 1, back, text_fore, line[i]);
}

void strike_enter_box(int top, int left) {
    set_fixed_attributes();
    save_area(top, left, top + 3, left + 32, screen_save_buffer);
    draw_box(top, left, top + 2, left + 30, notice_back, frame_mixed, hilite_fore, 1);
    put_text(top + 1, left + 3, notice_back, hilite_fore, "Strike ENTER to continue");
    for (;;) {
        int key = 0;
        bool input = false;
        while (key_waiting()) {
            key = get_key();
            input = true;
        }
        if (key == key_enter) break;
        int row, column;
        if (take_click(row, column)) {
            input = true;
            if (row >= top && row <= top + 2 && column >= left && column <= left + 30) break;
        }
        if (!input) wait_for_input();
    }
    restore_area(top, left, top + 3, left + 32, screen_save_buffer);
}

void error_box(int top, int left, const char* message, const char* help_key) {
    const int m = static_cast<int>(std::strlen(message));
    const int title_column = left + m / 2 - 1;
    // The area covers the box and its shadow, and also the title and the hint
    // where a message shorter than they are lets them stick out of the frame.
    SavedArea saved(top, std::min(left, title_column), top + 3, std::max(left + m + 5, left + 23));

    draw_box(top, left, top + 2, left + m + 3, alert_back, frame_mixed, error_frame_fore, 1);
    put_text(top, title_column, alert_back, 0x0E00, " ERROR ");
    put_text(top + 1, left + 3, alert_back, error_text_fore, message);
    put_text(top + 2, left + 4, alert_back, 0x0F00, "[Esc] [ALT-H Detail]");
    beep(3, 100);

    auto open_help = [&] {
        if (help_key != nullptr) show_help(help_key, 1, help_bg, help_fg, 0, 1, 1);
    };
    for (;;) {
        int key = 0;
        bool input = false;
        while (key_waiting()) {
            key = get_key();
            input = true;
        }
        if (key == key_enter || key == key_esc) break;
        if (key == key_alt_x) {
            platform::pc().restore_video_mode();
            set_cursor_visible(1);
            platform::pc().terminate(1);
        }
        if (key == key_alt_h || key == key_alt_f1) open_help();
        int row, column;
        if (take_click(row, column)) {
            input = true;
            if (row == top + 2 && column >= left + 4 && column <= left + 8) break;
            if (row == top + 2 && column >= left + 10 && column <= left + 23) open_help();
        }
        if (!input) wait_for_input();
    }
    saved.restore();
}

void please_wait(int on) {
    if (on == 1) {
        wait_boxes.emplace_back(10, 30, 16, 62);
        draw_box(10, 30, 15, 60, alert_back, frame_double, alert_fg, 1);
        put_text(12, 40, alert_back, alert_fg, "PLEASE WAIT");
    } else if (!wait_boxes.empty()) {
        wait_boxes.back().restore();
        wait_boxes.pop_back();
    }
}

std::string lpt_device(int printer) {
    const char* name = std::getenv(printer == 0 ? "DOSLPT1" : "DOSLPT2");
    return name ? name : "";
}

int printer_ready() {
    const int p = port_code() - 1;
    if (p != 0 && p != 1) return -1;
    // A host file or device stands for the port: ready when it takes output.
    const std::string device = lpt_device(p);
    if (!device.empty()) {
        auto& machine = platform::pc();
        const int handle = machine.dos_exists(device) ? machine.dos_open(device, platform::OpenMode::read_write)
                                                      : machine.dos_open(device, platform::OpenMode::create);
        if (handle >= 0) {
            machine.dos_close(handle);
            return 1;
        }
    }
    printer_init();
    return 0;
}

// A host file or device needs no initialising; the call stays for the port's sake.
void printer_init() {}
