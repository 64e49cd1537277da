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
#include "tools/setupdbt/show.h"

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

int get(const char* path, const char* name) {
    if (!get_setting(SettingsRecord{}, name)) {
        std::fprintf(stderr, "setupdbt: %s: no setting of that name (setupdbt --help lists them)\n",
                     shown_text(name).c_str());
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
        if (eq == std::string_view::npos) {
            std::fprintf(stderr, "setupdbt: %s: not NAME=VALUE\n", shown_text(text).c_str());
            refused = true;
            continue;
        }
        const std::string why = set_setting(r, text.substr(0, eq), text.substr(eq + 1));
        if (!why.empty()) {
            // What was given, shown short and with its control bytes escaped.
            std::fprintf(stderr, "setupdbt: %s=%s: %s\n", shown_text(text.substr(0, eq)).c_str(),
                         shown_text(text.substr(eq + 1)).c_str(), why.c_str());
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
    if (command == "show" && n == 1) return json ? show_settings_json(operands[0], stdout) : show_settings_file(operands[0], stdout);
    if (command == "get" && n == 2) return get(operands[0], operands[1]);
    if (command == "set" && n >= 2) return set(operands[0], {operands.begin() + 1, operands.end()}, grow);
    return usage_error(usage_text.c_str());
}
