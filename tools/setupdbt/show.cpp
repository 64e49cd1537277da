// The `show` command of setupdbt: a settings file printed field by field or
// as JSON, in a file of its own so that a fuzz target can run it on any bytes. Every
// byte of the file that is not plain ASCII text is printed as a number or as
// \xNN, so nothing in the file can reach the terminal as a control code.
#include "tools/setupdbt/show.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "setup/setting_text.h"
#include "setup/settings.h"

namespace {

// The foreground is the colour index in bits 8-11 of `fore`, the background the index in bits
// 12-14 of `back`, and bit 15 of either word adds "blinking". For example, back 0x1000 and fore
// 0x0F00 print colour_names[15] on colour_names[1], with no stray bits.
std::string colour_pair(std::uint16_t back, std::uint16_t fore) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s on %s%s (0x%04X 0x%04X)", colour_names[(fore >> 8) & 15],
                  colour_names[(back >> 12) & 7], (back | fore) & 0x8000 ? ", blinking" : "", back, fore);
    std::string s = buf;
    // Bits a colour word should not carry are worth a word: the screens draw with them.
    if ((back & 0x0FFF) || (fore & 0xF0FF)) s += " (stray bits)";
    return s;
}

// Only 1 to 5 have names; any other number, such as the 0 of a zeroed record, is reported as not
// valid.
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

// Only the low byte is decoded: bits 5-7 index serial_bauds, bits 3-4 pick the parity, bit 2 gives
// two stop bits and bits 0-1 give 5 to 8 data bits. For 0xE3 that is serial_bauds[7], parity index
// 0, one stop bit and 8 bits.
std::string serial_text(std::uint16_t value) {
    // Indexes 0 and 2 both mean no parity, so only bit 4 set with bit 3 clear, or neither, reads
    // as none.
    static const char* const parities[4] = {"no parity", "odd parity", "no parity", "even parity"};
    const unsigned b = value & 0xFF;
    char buf[128];
    std::snprintf(buf, sizeof buf, "0x%04X: %d baud, %s, %d stop bit%s, %d bits", value, serial_bauds[b >> 5],
                  parities[(b >> 3) & 3], (b & 4) ? 2 : 1, (b & 4) ? "s" : "", 5 + static_cast<int>(b & 3));
    return buf;
}

// Text up to its NUL inside `width` bytes, quoted.
// Trailing blanks are left out: a committed directory slot is padded with them.
std::string quoted(const char* text, std::size_t width) {
    // The length stops at the NUL or at `width`, then trailing blanks are trimmed, so an all-blank
    // slot quotes as "".
    std::size_t n = 0;
    while (n < width && text[n] != '\0') ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    return quote(std::string_view(text, n), false);
}

// `codes` must hold 15 bytes. Bytes are listed in decimal up to the first NUL, and the later
// checks flag a field with no NUL or with data hidden after it.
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
    // When all 15 bytes are nonzero, n is 15 and this loop does not run.
    for (std::size_t i = n + 1; i < 15; ++i) {
        if (codes[i] != 0) {
            s += " (bytes after the NUL)";
            break;
        }
    }
    return s;
}

}  // namespace

std::string quote(std::string_view text, bool json) {
    if (!json) return "\"" + escaped(text) + "\"";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", c);
            out += esc;
        }
    }
    return out + "\"";
}

// `got` counts the bytes actually read. `longer` is true only when a whole record was read and one
// more byte follows it.
bool read_record(const char* path, SettingsRecord& r, std::size_t& got, bool& longer) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // Zeroing first is what makes a short file read as zeros past its end.
    r = SettingsRecord{};
    got = 0;
    while (got < sizeof r) {
        ssize_t n = ::read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    char extra;
    longer = got == sizeof r && ::read(fd, &extra, 1) == 1;
    ::close(fd);
    return true;
}

int show_settings_file(const char* path, std::FILE* out) {
    SettingsRecord r;
    std::size_t got;
    bool longer;
    if (!read_record(path, r, got, longer)) return 1;

    std::fprintf(out, "file:             %s\n", path);
    if (got < sizeof r)
        std::fprintf(out, "length:           %zu bytes, short of %zu (the rest reads as zero)\n", got, sizeof r);
    else
        std::fprintf(out, "length:           %zu bytes%s\n", sizeof r,
                     longer ? " and more (the rest is not read)" : "");
    std::fprintf(out, "screen colours:   %s\n", colour_pair(r.screen_bg, r.screen_fg).c_str());
    std::fprintf(out, "menu colours:     %s\n", colour_pair(r.menu_bg, r.menu_fg).c_str());
    std::fprintf(out, "info colours:     %s\n", colour_pair(r.info_bg, r.info_fg).c_str());
    std::fprintf(out, "help colours:     %s\n", colour_pair(r.help_bg, r.help_fg).c_str());
    std::fprintf(out, "printer port:     %u (%s)\n", r.printer_port, port_name(r.printer_port));
    std::fprintf(out, "serial line:      %s\n", serial_text(r.serial_init).c_str());
    std::fprintf(out, "default account:  %s\n", quoted(r.def_acct, sizeof r.def_acct).c_str());
    // A slot whose first byte is a blank or a NUL counts as empty, even if later bytes are set.
    for (int i = 0; i < 15; ++i) {
        const char* slot = r.acct_dir[i];
        std::fprintf(out, "directory %2d:     %s\n", i + 1,
                     slot[0] == ' ' || slot[0] == '\0' ? "(empty)" : quoted(slot, sizeof r.acct_dir[i]).c_str());
    }
    // Types 1 to 11 print as the letters A to K; for example, 3 gives 'C'.
    if (r.chk_type >= 1 && r.chk_type <= 11)
        std::fprintf(out, "cheque type:      %c (%u)\n", 'A' + r.chk_type - 1, r.chk_type);
    else
        std::fprintf(out, "cheque type:      none (%u)\n", r.chk_type);
    const struct {
        const char* name;
        const std::uint8_t* codes;
    } strings[] = {
        {"sensor off codes", r.sensor_off_codes}, {"sensor on codes", r.sensor_on_codes},
        {"option 1 on", r.opt1_on_codes},         {"option 1 off", r.opt1_off_codes},
        {"option 2 on", r.opt2_on_codes},         {"option 2 off", r.opt2_off_codes},
    };
    for (const auto& s : strings)
        std::fprintf(out, "%-17s %s\n", (std::string(s.name) + ":").c_str(), code_bytes(s.codes).c_str());
    std::fprintf(out, "Num Lock:         %s (%u)\n",
                 r.num_lock_on == 1 ? "on" : r.num_lock_on == 0 ? "off" : "not valid", r.num_lock_on);
    return 0;
}


// One member per entry of setting_names, in that order, with a comma after every member but the
// last. Each value is the `get` text for that setting, dereferenced without a check.
int show_settings_json(const char* path, std::FILE* out) {
    SettingsRecord r;
    std::size_t got;
    bool longer;
    if (!read_record(path, r, got, longer)) return 1;
    const auto& names = setting_names();
    std::fprintf(out, "{\n");
    for (std::size_t i = 0; i < names.size(); ++i)
        std::fprintf(out, "  \"%s\": %s%s\n", names[i].c_str(), quote(*get_setting(r, names[i]), true).c_str(),
                     i + 1 < names.size() ? "," : "");
    std::fprintf(out, "}\n");
    return 0;
}
