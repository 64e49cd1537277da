// The help viewer. Both help files are found along the current directory
// and PATH, read whole and closed again before anything is drawn; the
// gathering itself is a pure function of their bytes (gather_help), so a
// damaged file can be tried without a screen. The window is a line list of
// the 17 help lines shown through show_lines_box, closed by one of the
// paging keys, and printed on F7.
#include "screen/help.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/datadir.h"
#include "platform/pc.h"
#include "screen/boxes.h"

char print_destination[10];

namespace {

std::uint32_t little_endian(const char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The whole file, or as much of it as could be read; empty when it does not open.
std::string read_file(const std::string& path) {
    auto& machine = platform::pc();
    std::string bytes;
    const int handle = machine.dos_open(path, platform::OpenMode::read);
    if (handle < 0) return bytes;
    char chunk[4096];
    for (;;) {
        const long n = machine.dos_read(handle, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    machine.dos_close(handle);
    return bytes;
}

bool is_close_key(int key) {
    return key == key_enter || key == key_esc || key == key_f7 || key == key_up || key == key_down ||
           key == key_pgup || key == key_pgdn;
}

// The key a click on the hint row stands for, or 0.
int hint_click(int column) {
    if (column >= 31 && column <= 43) return key_f7;
    if (column >= 47 && column <= 52) return key_pgup;
    if (column >= 54 && column <= 59) return key_pgdn;
    return 0;
}

int wait_for_close_key(int hint_row) {
    for (;;) {
        int key = last_waiting_key();
        bool input = key != 0;
        int row, column;
        if (take_click(row, column)) {
            input = true;
            if (row == hint_row && hint_click(column) != 0) key = hint_click(column);
        }
        if (is_close_key(key)) return key;
        if (!input) wait_for_input();
    }
}

void print_page(const HelpPage& page) {
    if (printer_ready() == 0) {
        error_box(10, 3, "Printer error, not READY or out of PAPER", "pr_error");
        printer_init();
        return;
    }
    const std::string destination = printer_destination();
    if (destination.empty()) return;
    auto& machine = platform::pc();
    const int handle = machine.dos_open(destination, platform::OpenMode::create);
    if (handle < 0) return;
    std::string out;
    for (const auto& line : page.lines) out.append(line).append("\n");
    machine.dos_write(handle, out.data(), out.size());
    machine.dos_close(handle);
}

}  // namespace

HelpPage gather_help(std::string_view index, std::string_view text, const char* help_key) {
    HelpPage page;
    for (auto& line : page.lines) {
        std::memset(line, ' ', help_line_width);
        line[help_line_width] = '\0';
    }
    page.last_line = 0;
    const std::size_t k = help_key ? std::strlen(help_key) : 0;
    if (k == 0 || k > help_key_size) return page;  // a longer key cannot be a topic_key's start

    // Layout state over all matching records: line, column, and whether the first line feed came.
    int line = 0;
    int column = 0;
    bool started = false;
    for (std::size_t at = 0; at + help_record_size <= index.size(); at += help_record_size) {
        const char* record = index.data() + at;
        if (std::memcmp(record, help_key, k) != 0) continue;
        const auto length = static_cast<std::int16_t>(little_endian(record + 20, 2));
        const std::uint32_t offset = little_endian(record + 22, 4);
        if (length <= help_lead_in + help_trailer || offset >= text.size()) continue;
        // A block cut short by the end of the file gives the text that is there.
        const std::size_t begin = offset + help_lead_in;
        const std::size_t end = std::min<std::size_t>(offset + length - help_trailer, text.size());
        for (std::size_t i = begin; i < end; ++i) {
            const char byte = text[i];
            if (byte == '\n') {
                // The hint line follows the last line feed, at the latest on the bottom frame.
                if (started && line < help_lines) ++line;
                column = 0;
                started = true;
                continue;
            }
            // A NUL or '~' would end a line or the whole window early: shown as a blank, like CR.
            const char shown = (byte == '\r' || byte == '\0' || byte == '~') ? ' ' : byte;
            if (line < help_lines && column < help_line_width) page.lines[line][column] = shown;
            if (column < help_line_width) ++column;
        }
    }
    page.last_line = line;
    return page;
}

std::string printer_destination() {
    const int port = printer_port_setting ? *printer_port_setting : 0;
    // "No printer" sends the page to a file in the current directory.
    std::strcpy(print_destination, port == 5 ? "prt.txt" : "");
    if (port == 1 || port == 2) return lpt_device(port - 1);
    return print_destination;
}

int show_help(const char* help_key, int save_under, attr_word back, attr_word fore, int pause_seconds, int page,
              int page_count) {
    auto& machine = platform::pc();
    // After the current directory and PATH, the installation's own copy.
    auto find_help_file = [&machine](const char* name) {
        std::string path = machine.search_path(name);
        return path.empty() ? platform::installed_data_file(name) : path;
    };
    const std::string text_path = find_help_file("help.dbb");
    if (text_path.empty()) {
        error_box(15, 3, "help.dbb cannot be found, set path to ostrel.exe directory", nullptr);
        return 0;
    }
    const std::string index_path = find_help_file("help.ix");
    if (index_path.empty()) {
        error_box(15, 3, "help.ix cannot be found, set path to ostrel.exe directory", nullptr);
        return 0;
    }
    // A file that does not open, or reads short, shows what could be gathered.
    const std::string text = read_file(text_path);
    const std::string index = read_file(index_path);

    // Each open window has its own save area, so help inside help restores its own background.
    std::vector<cell> saved;
    if (save_under != 0) {
        saved.resize(20 * 77);
        save_area(4, 2, 23, 78, saved.data());
    }

    const HelpPage gathered = gather_help(index, text, help_key);
    char lines[help_lines * (help_line_width + 1) + 3];
    for (int i = 0; i < help_lines; ++i)
        std::memcpy(lines + i * (help_line_width + 1), gathered.lines[i], help_line_width + 1);
    std::memcpy(lines + help_lines * (help_line_width + 1), "~~", 3);
    show_lines_box(4, 3, back, frame_mixed, fore, fore, 1, lines, "  Help Screen ", fore);

    char marks[48];
    std::snprintf(marks, sizeof marks, " \x11" "Page %d of %d" "\x10 ", page, page_count);
    put_text(4, 50, back, fore, marks);

    const int hint_row = gathered.last_line + 5;
    int result = 0;
    if (pause_seconds <= 0) {
        put_text(hint_row, 5, back, fore, " ENTER=continue/ESC=abort [F7 to PRINT] \x12 [PgUp] [PgDn]");
        mouse_move_to(hint_row, 56);
        result = wait_for_close_key(hint_row);
    } else {
        char pausing[40];
        std::snprintf(pausing, sizeof pausing, " Pausing %d Seconds ", pause_seconds);
        put_text(hint_row, 5, back, fore, pausing);
        delay_ms(static_cast<std::uint32_t>(pause_seconds) * 1000);
        if (key_waiting()) result = get_key();
    }

    if (result == key_f7) print_page(gathered);
    if (save_under != 0) restore_area(4, 2, 23, 78, saved.data());
    return result;
}
