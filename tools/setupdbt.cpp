// setupdbt: makes a fresh "setup.dbt" with sensible defaults, prints one
// field by field, and reads or changes single settings by name for scripts.
// Reading is plain host file reading and never writes; `set` checks every
// assignment first and then writes through the setup program's own save
// (the record at offset 0, flushed to the disk), so reserved bytes and
// anything the tool does not understand stay exactly as they are.
//
//   setupdbt new FILE                        a new 1764-byte record (refuses to replace a file)
//   setupdbt show [--json] FILE              every field, decoded, or every setting as JSON
//   setupdbt get FILE NAME                   one setting's value, as set takes it
//   setupdbt set [--grow] FILE NAME=VALUE... change settings
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
#include "program.h"
#include "setup/setting_text.h"
#include "setup/settings.h"

namespace {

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

// `text` in double quotes; a byte that is not printable ASCII is written as
// \xNN for people, or for JSON as the code point of the same number
// (\u0000-\u00FF, so the text keeps its bytes), with " and \ escaped too.
std::string quote(std::string_view text, bool json) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (json && (c == '"' || c == '\\')) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, json ? "\\u%04X" : "\\x%02X", c);
            out += esc;
        }
    }
    return out + "\"";
}

// Text up to its NUL inside `width` bytes, quoted.
// Trailing blanks are left out: a committed directory slot is padded with them.
std::string quoted(const char* text, std::size_t width) {
    std::size_t n = 0;
    while (n < width && text[n] != '\0') ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    return quote(std::string_view(text, n), false);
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

// Reads the record of `path` into `r` (a short file leaves the rest zero):
// false after reporting why it could not be read.
bool read_record(const char* path, SettingsRecord& r, std::size_t& got, bool& longer) {
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    r = SettingsRecord{};
    got = 0;
    while (got < sizeof r) {
        ssize_t n = ::read(fd, reinterpret_cast<char*>(&r) + got, sizeof r - got);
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

int show(const char* path) {
    SettingsRecord r;
    std::size_t got;
    bool longer;
    if (!read_record(path, r, got, longer)) return 1;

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

int show_json(const char* path) {
    SettingsRecord r;
    std::size_t got;
    bool longer;
    if (!read_record(path, r, got, longer)) return 1;
    const auto& names = setting_names();
    std::printf("{\n");
    for (std::size_t i = 0; i < names.size(); ++i)
        std::printf("  \"%s\": %s%s\n", names[i].c_str(), quote(*get_setting(r, names[i]), true).c_str(),
                    i + 1 < names.size() ? "," : "");
    std::printf("}\n");
    return 0;
}

int get(const char* path, const char* name) {
    if (!get_setting(SettingsRecord{}, name)) {
        std::fprintf(stderr, "setupdbt: %s: no setting of that name (setupdbt --help lists them)\n", name);
        return 2;
    }
    SettingsRecord r;
    std::size_t got;
    bool longer;
    if (!read_record(path, r, got, longer)) return 1;
    std::printf("%s\n", get_setting(r, name)->c_str());
    return 0;
}

int set(const char* path, const std::vector<const char*>& assignments, bool grow) {
    SettingsRecord r;
    std::size_t got;
    bool longer;
    if (!read_record(path, r, got, longer)) return 1;
    bool refused = false;
    for (const char* assignment : assignments) {
        const std::string_view text = assignment;
        const std::size_t eq = text.find('=');
        const std::string why = eq == std::string_view::npos
                                    ? "not NAME=VALUE"
                                    : set_setting(r, text.substr(0, eq), text.substr(eq + 1));
        if (!why.empty()) {
            std::fprintf(stderr, "setupdbt: %s: %s\n", assignment, why.c_str());
            refused = true;
        }
    }
    if (refused) return 2;
    if (got < sizeof r && !grow) {
        std::fprintf(stderr, "setupdbt: %s: %zu bytes, shorter than a settings record of %zu; --grow writes it whole\n",
                     path, got, sizeof r);
        return 1;
    }
    // The settings file written as setup writes it: the emulated PC without a
    // screen, whose file services are the host's, and no critical-error box.
    platform::HeadlessPc machine;
    platform::set_pc(&machine);
    settings = r;
    if (!open_settings_file(path) || !save_settings()) {
        std::fprintf(stderr, "setupdbt: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    return 0;
}

std::string usage() {
    std::string text =
        "usage: setupdbt new FILE                        make a fresh settings file with default settings\n"
        "       setupdbt show [--json] FILE              print every setting (as one JSON object)\n"
        "       setupdbt get FILE NAME                   print one setting's value, as set takes it\n"
        "       setupdbt set [--grow] FILE NAME=VALUE... change settings; --grow lets a short file\n"
        "                                                become a whole record\n"
        "       setupdbt --help | --version\n"
        "Names:";
    std::size_t column = 6;
    for (const std::string& name : setting_names()) {
        if (column + 1 + name.size() > 79) text += "\n      ", column = 6;
        text += " " + name;
        column += 1 + name.size();
    }
    return text + "\nTheir values: setupdbt(1).\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage_text = usage();
    if (argc == 2)
        if (int status = standard_option(argv[1], "setupdbt", usage_text.c_str()); status >= 0) return status;
    if (argc < 2) return usage_error(usage_text.c_str());

    // The command, then its options and operands in any order ("--" ends the options).
    const std::string_view command = argv[1];
    bool json = false, grow = false, options = true;
    std::vector<const char*> operands;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") options = false;
        else if (options && arg == "--json" && command == "show") json = true;
        else if (options && arg == "--grow" && command == "set") grow = true;
        else if (options && arg.size() > 1 && arg[0] == '-') return usage_error(usage_text.c_str());
        else operands.push_back(argv[i]);
    }
    const std::size_t n = operands.size();
    if (command == "new" && n == 1) return make_new(operands[0]);
    if (command == "show" && n == 1) return json ? show_json(operands[0]) : show(operands[0]);
    if (command == "get" && n == 2) return get(operands[0], operands[1]);
    if (command == "set" && n >= 2) return set(operands[0], {operands.begin() + 1, operands.end()}, grow);
    return usage_error(usage_text.c_str());
}
