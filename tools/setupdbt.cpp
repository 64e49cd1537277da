// setupdbt: makes a fresh "setup.dbt" with sensible defaults, or prints one
// field by field. A plain host tool beside the program: it reads and writes
// the file directly, and `show` never writes at all, so reserved bytes and
// anything the tool does not understand stay exactly as they are.
//
//   setupdbt new FILE    a new 1764-byte record (refuses to replace a file)
//   setupdbt show FILE   every field, decoded
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "program.h"
#include "setup/settings.h"

namespace {

const char* const colour_names[16] = {
    "black", "blue",        "green",       "cyan",      "red",           "magenta", "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};

SettingsRecord defaults() {
    SettingsRecord r{};
    r.screen_bg = 0x1000, r.screen_fg = 0x0F00;  // white on blue
    r.menu_bg = 0x3000, r.menu_fg = 0x0000;      // black on cyan
    r.info_bg = 0x7000, r.info_fg = 0x0100;      // blue on light grey
    r.help_bg = 0x2000, r.help_fg = 0x0F00;      // white on green
    r.printer_port = 1;                          // LPT1
    r.serial_init = 0xE3;                        // 9600 baud, no parity, one stop bit, 8 bits
    return r;
}

int make_new(const char* path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const SettingsRecord r = defaults();
    bool ok = ::write(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) {
        std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(err ? err : ENOSPC));
        ::unlink(path);
        return 1;
    }
    return 0;
}

std::string colour_pair(std::uint16_t back, std::uint16_t fore) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s on %s%s (0x%04X 0x%04X)", colour_names[(fore >> 8) & 15],
                  colour_names[(back >> 12) & 7], (back | fore) & 0x8000 ? ", blinking" : "", back, fore);
    std::string s = buf;
    // Bits a colour word should not carry are worth a word: the screens draw with them.
    if ((back & 0x0FFF) || (fore & 0xF0FF)) s += " (stray bits)";
    return s;
}

const char* port_name(unsigned port) {
    switch (port) {
    case 1: return "LPT1";
    case 2: return "LPT2";
    case 3: return "COM1";
    case 4: return "COM2";
    case 5: return "no printer, output to prt.txt";
    default: return "not a valid port";
    }
}

std::string serial_text(std::uint16_t value) {
    static const int bauds[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
    static const char* const parities[4] = {"no parity", "odd parity", "no parity", "even parity"};
    const unsigned b = value & 0xFF;
    char buf[128];
    std::snprintf(buf, sizeof buf, "0x%04X: %d baud, %s, %d stop bit%s, %d bits", value, bauds[b >> 5],
                  parities[(b >> 3) & 3], (b & 4) ? 2 : 1, (b & 4) ? "s" : "", 5 + static_cast<int>(b & 3));
    return buf;
}

// Text up to its NUL inside `width` bytes, quoted; bytes outside ASCII print as \xNN.
// Trailing blanks are left out: a committed directory slot is padded with them.
std::string quoted(const char* text, std::size_t width) {
    std::size_t n = 0;
    while (n < width && text[n] != '\0') ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    std::string s = "\"";
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            s += esc;
        }
    }
    return s + "\"";
}

std::string code_bytes(const std::uint8_t* codes) {
    std::string s;
    std::size_t n = 0;
    for (; n < 15 && codes[n] != 0; ++n) {
        char b[8];
        std::snprintf(b, sizeof b, "%s%u", n ? " " : "", codes[n]);
        s += b;
    }
    if (n == 0) s = "(none)";
    if (n == 15) s += " (no NUL)";
    for (std::size_t i = n + 1; i < 15; ++i) {
        if (codes[i] != 0) {
            s += " (bytes after the NUL)";
            break;
        }
    }
    return s;
}

int show(const char* path) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    SettingsRecord r{};
    std::size_t got = 0;
    while (got < sizeof r) {
        ssize_t n = ::read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
            ::close(fd);
            return 1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    char extra;
    const bool longer = got == sizeof r && ::read(fd, &extra, 1) == 1;
    ::close(fd);

    std::printf("file:             %s\n", path);
    if (got < sizeof r)
        std::printf("length:           %zu bytes, short of %zu (the rest reads as zero)\n", got, sizeof r);
    else
        std::printf("length:           %zu bytes%s\n", sizeof r, longer ? " and more (the rest is not read)" : "");
    std::printf("screen colours:   %s\n", colour_pair(r.screen_bg, r.screen_fg).c_str());
    std::printf("menu colours:     %s\n", colour_pair(r.menu_bg, r.menu_fg).c_str());
    std::printf("info colours:     %s\n", colour_pair(r.info_bg, r.info_fg).c_str());
    std::printf("help colours:     %s\n", colour_pair(r.help_bg, r.help_fg).c_str());
    std::printf("printer port:     %u (%s)\n", r.printer_port, port_name(r.printer_port));
    std::printf("serial line:      %s\n", serial_text(r.serial_init).c_str());
    std::printf("default account:  %s\n", quoted(r.def_acct, sizeof r.def_acct).c_str());
    for (int i = 0; i < 15; ++i) {
        const char* slot = r.acct_dir[i];
        std::printf("directory %2d:     %s\n", i + 1,
                    slot[0] == ' ' || slot[0] == '\0' ? "(empty)" : quoted(slot, sizeof r.acct_dir[i]).c_str());
    }
    if (r.chk_type >= 1 && r.chk_type <= 11)
        std::printf("cheque type:      %c (%u)\n", 'A' + r.chk_type - 1, r.chk_type);
    else
        std::printf("cheque type:      none (%u)\n", r.chk_type);
    const struct {
        const char* name;
        const std::uint8_t* codes;
    } strings[] = {
        {"sensor off codes", r.sensor_off_codes}, {"sensor on codes", r.sensor_on_codes},
        {"option 1 on", r.opt1_on_codes},         {"option 1 off", r.opt1_off_codes},
        {"option 2 on", r.opt2_on_codes},         {"option 2 off", r.opt2_off_codes},
    };
    for (const auto& s : strings) std::printf("%-17s %s\n", (std::string(s.name) + ":").c_str(), code_bytes(s.codes).c_str());
    std::printf("Num Lock:         %s (%u)\n", r.num_lock_on == 1 ? "on" : r.num_lock_on == 0 ? "off" : "not valid",
                r.num_lock_on);
    return 0;
}

constexpr const char* usage_text =
    "usage: setupdbt new FILE    make a fresh settings file with default settings\n"
    "       setupdbt show FILE   print every setting of a settings file\n"
    "       setupdbt --help | --version\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2)
        if (int status = standard_option(argv[1], "setupdbt", usage_text); status >= 0) return status;
    if (argc != 3) return usage_error(usage_text);
    if (std::strcmp(argv[1], "new") == 0) return make_new(argv[2]);
    if (std::strcmp(argv[1], "show") == 0) return show(argv[2]);
    return usage_error(usage_text);
}
