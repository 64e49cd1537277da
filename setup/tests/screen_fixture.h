// A fixture for running one setup screen on the headless PC: a scratch
// directory made current, a real "setup.dbt" in it loaded the way start-up
// loads it, and the bytes of that file to read back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen/screen.h"
#include "setup/settings.h"

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        char name[] = "/tmp/setup_screen_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        std::filesystem::current_path(dir_);
        platform::set_pc(&pc);
        std::memset(&settings, 0, sizeof settings);
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
        platform::set_pc(nullptr);
    }

    // Writes `record` as "setup.dbt" and loads it as start-up does, with
    // the active colour set taken from it as on a colour adapter.
    void start_with(const SettingsRecord& record) {
        write_file("setup.dbt", std::string(reinterpret_cast<const char*>(&record), sizeof record));
        load_settings();
        screen_bg = record.screen_bg;
        screen_fg = record.screen_fg;
        menu_bg = record.menu_bg;
        menu_fg = record.menu_fg;
        info_bg = record.info_bg;
        info_fg = record.info_fg;
        help_bg = record.help_bg;
        help_fg = record.help_fg;
    }

    // A record with a distinct value in every field the screens touch.
    static SettingsRecord sample_record() {
        SettingsRecord r{};
        r.screen_bg = 0x1000;
        r.screen_fg = 0x0E00;
        r.menu_bg = 0x3000;
        r.menu_fg = 0x0100;
        r.info_bg = 0x4000;
        r.info_fg = 0x0F00;
        r.help_bg = 0x6000;
        r.help_fg = 0x0000;
        r.printer_port = 2;
        std::strcpy(r.def_acct, "OLD.DB");
        r.serial_init = 0x00A7;
        r.num_lock_on = 1;
        r.reserved_1[0] = 0x5A;
        r.reserved_2[0] = 0xA5;
        r.reserved_2[510] = 0x3C;
        return r;
    }

    // The record as it stands in "setup.dbt" now.
    SettingsRecord file_record() const {
        SettingsRecord r{};
        const std::string bytes = read_file("setup.dbt");
        EXPECT_EQ(bytes.size(), sizeof r);
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
        return r;
    }

    static bool same(const SettingsRecord& a, const SettingsRecord& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    void write_file(const std::string& name, const std::string& bytes = "") const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    std::string read_file(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs a screen until it returns; false when it waited for input the script did not hold.
    template <typename Screen>
    bool run(Screen screen) {
        try {
            screen();
            return true;
        } catch (const platform::ScriptDry&) {
            return false;
        }
    }

    platform::HeadlessPc pc;
    std::filesystem::path dir_;

private:
    std::filesystem::path previous_;
};
