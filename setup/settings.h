// The settings record: the one 1764-byte record of "setup.dbt", shared byte
// for byte with the package's main program, and the operations on its file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct SettingsRecord {
    // Colour pairs: background word, foreground word (attribute in the high byte).
    std::uint16_t screen_bg, screen_fg;
    std::uint16_t menu_bg, menu_fg;
    std::uint16_t info_bg, info_fg;
    std::uint16_t help_bg, help_fg;
    std::uint16_t printer_port;  // 1 LPT1, 2 LPT2, 3 COM1, 4 COM2, 5 no printer (prt.txt)
    char def_acct[20];           // DOS file name of the default account
    char acct_dir[15][70];       // DOS directory paths, optionally with a ";" comment
    std::uint8_t reserved_1[70];
    std::uint16_t chk_type;  // 1 "A" ... 11 "K", 0 none
    // Escape code strings: up to 14 printer control bytes, a NUL, zeros after it.
    std::uint8_t sensor_off_codes[15];
    std::uint8_t sensor_on_codes[15];
    std::uint8_t opt1_on_codes[15];
    std::uint8_t opt1_off_codes[15];
    std::uint8_t opt2_on_codes[15];
    std::uint8_t opt2_off_codes[15];
    std::uint16_t serial_init;  // low byte: BIOS serial parameter byte
    std::uint8_t num_lock_on;
    std::uint8_t reserved_2[511];
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the record is stored little-endian");
static_assert(sizeof(SettingsRecord) == 1764);
static_assert(offsetof(SettingsRecord, printer_port) == 16);
static_assert(offsetof(SettingsRecord, def_acct) == 18);
static_assert(offsetof(SettingsRecord, acct_dir) == 38);
static_assert(offsetof(SettingsRecord, reserved_1) == 1088);
static_assert(offsetof(SettingsRecord, chk_type) == 1158);
static_assert(offsetof(SettingsRecord, sensor_off_codes) == 1160);
static_assert(offsetof(SettingsRecord, opt2_off_codes) == 1235);
static_assert(offsetof(SettingsRecord, serial_init) == 1250);
static_assert(offsetof(SettingsRecord, num_lock_on) == 1252);
static_assert(offsetof(SettingsRecord, reserved_2) == 1253);

// The one instance for the whole run; zero until loaded.
extern SettingsRecord settings;

void load_settings();
// Takes `path` as the settings file, opened for reading and writing (never
// created); false, with errno set, when it does not open.
bool open_settings_file(const std::string& path);
// Writes the record to offset 0 of the settings file and flushes it to the
// disk: false, with errno set, when that failed. The screens do not look.
bool save_settings();
void reload_settings();
void report_internal_error(int site, int error_number);
