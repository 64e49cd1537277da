// Shared ground for the screen library's tests: a headless PC with the
// library's variables reset, screen pictures as rows of text, a scratch
// directory to work in, and small help files built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
#include "screen/screen.h"

namespace screen_test {

// A cell as one readable character: frames in ASCII ('+' corners, '='
// double and '-' single horizontals, '|' single and 'H' double verticals),
// the shadow's black cells (0x0000) as '#', character 0 as a blank, the
// help viewer's arrows as '<', '>' and '^'.
inline char shown(std::uint16_t value) {
    if (value == 0) return '#';
    const unsigned char c = value & 0xFF;
    switch (c) {
    case 0x00: return ' ';
    case 0xC9: case 0xBB: case 0xC8: case 0xBC: case 0xD5: case 0xB8: case 0xD4: case 0xBE:
    case 0xDA: case 0xBF: case 0xC0: case 0xD9: return '+';
    case 0xCD: return '=';
    case 0xC4: return '-';
    case 0xB3: return '|';
    case 0xBA: return 'H';
    case 0x10: return '>';
    case 0x11: return '<';
    case 0x12: return '^';
    default: return c < 0x80 ? static_cast<char>(c) : '?';
    }
}

// Background for pictures: '.' in grey on black, so shadows and restores show.
constexpr std::uint16_t backdrop = 0x072E;

class ScreenTest : public ::testing::Test {
protected:
    platform::HeadlessPc pc;

    void SetUp() override {
        platform::set_pc(&pc);
        video_segment = 0xB800;
        set_fixed_attributes();
        mouse_present = mouse_buttons = mouse_x = mouse_y = 0;
        mouse_start();
        current_item = 1;
        screen_bg = 0x1000, screen_fg = 0x0F00;
        menu_bg = 0x3000, menu_fg = 0x0000;
        info_bg = 0x7000, info_fg = 0x0100;
        help_bg = 0x7000, help_fg = 0x0100;
        label_fg = 0x0000, alert_fg = 0x0700;
        printer_port_setting = nullptr;
        pc.fill(backdrop);
    }

    // Rows top..bottom, columns left..right, one string per row.
    std::vector<std::string> picture(int top, int left, int bottom, int right) const {
        std::vector<std::string> rows;
        for (int r = top; r <= bottom; ++r) {
            std::string row;
            for (int c = left; c <= right; ++c) row += shown(pc.cell(r, c));
            rows.push_back(row);
        }
        return rows;
    }

    std::vector<std::uint16_t> snapshot() const {
        std::vector<std::uint16_t> cells;
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) cells.push_back(pc.cell(r, c));
        return cells;
    }

    // A screen where every cell differs from its neighbours, to see exact restores.
    void fill_pattern() {
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                screen_cell(r, c) = static_cast<cell>(((r * 7 + c) % 16) << 8 | ('A' + (r + c) % 26));
    }
};

// A scratch directory that is the current directory while it lives, with
// PATH emptied; both are put back afterwards.
class ScratchDir {
public:
    ScratchDir() : old_cwd_(std::filesystem::current_path()) {
        const char* path = std::getenv("PATH");
        had_path_ = path != nullptr;
        if (path) old_path_ = path;
        std::string pattern = (std::filesystem::temp_directory_path() / "screen_test_XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(dir_);
        ::setenv("PATH", "", 1);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_cwd_);
        std::filesystem::remove_all(dir_);
        if (had_path_) ::setenv("PATH", old_path_.c_str(), 1);
        else ::unsetenv("PATH");
    }
    const std::filesystem::path& path() const { return dir_; }
    // The directory as the program sees it (getcwd: symbolic links resolved).
    std::string cwd() const { return std::filesystem::current_path().string(); }

private:
    std::filesystem::path old_cwd_;
    std::filesystem::path dir_;
    std::string old_path_;
    bool had_path_ = false;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Help files built by hand: each topic a block of lead-in, text and trailer.
struct HelpFiles {
    std::string index;
    std::string text;

    static std::string record(const std::string& key, int length, long offset) {
        std::string r(28, '\0');
        r.replace(0, std::min<std::size_t>(key.size(), 20), key.substr(0, 20));
        r[20] = static_cast<char>(length & 0xFF);
        r[21] = static_cast<char>((length >> 8) & 0xFF);
        for (int i = 0; i < 4; ++i) r[22 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
        return r;
    }
    // Adds a topic whose text is `body` as it stands.
    HelpFiles& topic(const std::string& key, const std::string& body) {
        const std::string block = std::string("\x02\x01\x00", 3) + body + std::string("\x03\x00\x00\x00\x00\x1A", 6);
        index += record(key, static_cast<int>(block.size()), static_cast<long>(text.size()));
        text += block;
        return *this;
    }
    // Adds a topic of lines, each ended by CR LF, after the opening CR LF.
    HelpFiles& page(const std::string& key, const std::vector<std::string>& lines) {
        std::string body = "\r\n";
        for (const auto& line : lines) body += line + "\r\n";
        return topic(key, body);
    }
    void write(const std::filesystem::path& dir) const {
        write_file(dir / "help.dbb", text);
        write_file(dir / "help.ix", index);
    }
};

}  // namespace screen_test
