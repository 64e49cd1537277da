// The settings file "setup.dbt": the one record in memory, the handle that
// stays open for the whole run, the load at start-up, the save every screen
// uses, the reload after each menu choice, and the internal-error report.
// The file is only ever read and written whole at offset 0; it is never
// created, truncated, moved or deleted here.
#include "setup/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc.h"
#include "screen/boxes.h"

SettingsRecord settings;

namespace {
int settings_handle = -1;
std::string settings_path;

constexpr const char* not_found_message =
    "\n\nsetup.dbt cannot be found, set path to ostrel.exe directory\n"
    "To make a fresh one here: setupdbt new setup.dbt\n";

// Reports a failed system call at `site` and ends the program without the shut-down.
[[noreturn]] void fail_at(int site, int error_number) {
    report_internal_error(site, error_number);
    platform::pc().terminate(1);
    std::abort();  // terminate() never returns
}
}  // namespace

bool open_settings_file(const std::string& path) {
    auto& pc = platform::pc();
    // A second run in the same process (the tests) starts from a fresh handle.
    if (settings_handle >= 0) pc.dos_close(settings_handle);
    settings_handle = pc.dos_open(path, platform::OpenMode::read_write);
    settings_path = path;
    return settings_handle >= 0;
}

void load_settings() {
    auto& pc = platform::pc();
    settings_path = pc.search_path("setup.dbt");
    if (settings_path.empty()) {
        // The console message must reach a plain terminal, not the program's screen.
        pc.restore_video_mode();
        std::fputs(not_found_message, stdout);
        std::fflush(stdout);
        pc.terminate(1);
    }
    if (!open_settings_file(settings_path)) fail_at(955, errno);
    // A short file is fine: the bytes it lacks keep their zero.
    if (pc.dos_read(settings_handle, &settings, sizeof settings) < 0) fail_at(960, errno);
}

bool save_settings() {
    auto& pc = platform::pc();
    // After a failed seek the write would land behind the record and leave a
    // file of two records, so nothing is written then.
    if (pc.dos_seek(settings_handle, 0) < 0) return false;
    if (pc.dos_write(settings_handle, &settings, sizeof settings) < 0) return false;
    return pc.dos_sync(settings_handle) == 0;
}

void reload_settings() {
    auto& pc = platform::pc();
    if (pc.dos_seek(settings_handle, 0) < 0) fail_at(87, errno);
    if (pc.dos_read(settings_handle, &settings, sizeof settings) < 0) fail_at(87, errno);
}

void report_internal_error(int site, int error_number) {
    const char* reason = std::strerror(error_number);
    // The host adds the number to its unknown-error text; the box shows the plain words.
    if (std::strncmp(reason, "Unknown error", 13) == 0) reason = "Unknown error";
    char text[80];
    std::snprintf(text, sizeof text, "Line Number = %d  %s", site, reason);
    error_box(10, 10, text, "int_error");
}
