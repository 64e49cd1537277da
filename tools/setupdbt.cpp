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

int usage() {
    std::fputs("usage: setupdbt new FILE    make a fresh settings file with default settings\n"
               "       setupdbt show FILE   print every setting of a settings file\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    if (std::strcmp(argv[1], "new") == 0) return make_new(argv[2]);
    if (std::strcmp(argv[1], "show") == 0) return show_settings_file(argv[2], stdout);
    return usage();
}
