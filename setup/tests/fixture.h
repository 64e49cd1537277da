// A scratch world for running the setup program headless: a working
// directory and one PATH directory under a fresh temporary directory, the
// headless PC set as the machine, files written and read whole, and small
// help files so help windows have something to show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
#include "setup/settings.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class SetupWorld : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/setup-tests.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        work = root_ / "work";
        path_dir = root_ / "path";
        fs::create_directories(work);
        fs::create_directories(path_dir);
        old_cwd_ = fs::current_path();
        const char* old = std::getenv("PATH");
        old_path_ = old ? old : "";
        fs::current_path(work);
        ::setenv("PATH", path_dir.c_str(), 1);
        use_machine(3);
    }

    void TearDown() override {
        platform::set_pc(nullptr);
        fs::current_path(old_cwd_);
        ::setenv("PATH", old_path_.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A fresh machine in video mode 3 (colour) or 7 (monochrome).
    void use_machine(int video_mode, bool mouse = true) {
        pc = std::make_unique<platform::HeadlessPc>(video_mode, mouse);
        platform::set_pc(pc.get());
    }

    static void write_file(const fs::path& p, const Bytes& data) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }

    static Bytes read_file(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }

    static Bytes record_bytes(const SettingsRecord& r) {
        auto p = reinterpret_cast<const std::uint8_t*>(&r);
        return Bytes(p, p + sizeof r);
    }

    // Every byte different, so a byte moved or lost shows.
    static Bytes patterned(std::size_t n) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return b;
    }

    // The readable colours a fresh settings file has.
    static SettingsRecord colour_record() {
        SettingsRecord r{};
        r.screen_bg = 0x1000, r.screen_fg = 0x0F00;
        r.menu_bg = 0x3000, r.menu_fg = 0x0000;
        r.info_bg = 0x7000, r.info_fg = 0x0100;
        r.help_bg = 0x2000, r.help_fg = 0x0F00;
        r.printer_port = 1;
        r.serial_init = 0xE3;
        return r;
    }

    // "help.dbb" and "help.ix" in `dir`, one topic per key, whose text is
    // the line "Help on <key>".
    static void write_help(const fs::path& dir, const std::vector<std::string>& keys) {
        Bytes dbb, ix;
        for (const std::string& key : keys) {
            std::string text = "\r\nHelp on " + key + "\r\n";
            const auto offset = static_cast<std::uint32_t>(dbb.size());
            const auto length = static_cast<std::uint16_t>(text.size() + 9);
            dbb.insert(dbb.end(), 3, 0);
            dbb.insert(dbb.end(), text.begin(), text.end());
            dbb.insert(dbb.end(), 6, 0);
            Bytes rec(28, 0);
            std::copy(key.begin(), key.end(), rec.begin());
            rec[20] = length & 0xFF, rec[21] = length >> 8;
            for (int i = 0; i < 4; ++i) rec[22 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
            ix.insert(ix.end(), rec.begin(), rec.end());
        }
        write_file(dir / "help.dbb", dbb);
        write_file(dir / "help.ix", ix);
    }

    fs::path work, path_dir;
    std::unique_ptr<platform::HeadlessPc> pc;

private:
    fs::path root_, old_cwd_;
    std::string old_path_;
};
