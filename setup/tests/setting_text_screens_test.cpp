// Settings as text over the records the screens write: every screen run on
// the headless PC with a script of keys, then every setting of the file it
// saved read out and set back, which must give the very same bytes, in the
// setting's own form wherever the screen stored what set takes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "setup/colours.h"
#include "setup/screens.h"
#include "setup/setting_text.h"
#include "setup/tests/screen_fixture.h"

namespace {

using Keys = std::vector<int>;

Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each character typed as its own key.
Keys typed(const std::string& text) { return Keys(text.begin(), text.end()); }

// F-key n accepts item n of a pick list.
int item(int n) { return key_f1 + n - 1; }

struct Scenario {
    std::string name;
    void (*screen)();
    Keys keys;                         // to the end of the screen, notice included
    std::vector<std::string> files;    // empty files beside setup.dbt
    std::set<std::string> raw = {};    // settings the screen stores beyond what set takes
};

std::vector<Scenario> scenarios() {
    std::vector<Scenario> all;
    // Every colour key at the BACKGROUND stage, then on round the ring and out.
    for (const ColourKey& key : colour_keys)
        all.push_back({"colour key " + std::to_string(key.code), colours_screen,
                       {key.code, key_enter, key_enter, key_enter, key_enter, key_enter}, {}});
    all.push_back({"COM1 9600 8N1", printer_screen, {item(3), item(1), item(1), item(1), item(1), key_enter}, {}});
    all.push_back({"COM2 1200 7 bits 2 stop even", printer_screen,
                   {item(4), item(4), item(2), item(2), item(2), key_enter}, {}});
    all.push_back({"COM1 2400, the rest left by Esc", printer_screen,
                   {item(3), item(3), key_esc, key_esc, key_esc, key_enter}, {}});
    all.push_back({"COM1, every serial list left by Esc", printer_screen,
                   {item(3), key_esc, key_esc, key_esc, key_esc, key_enter}, {}});
    all.push_back({"keys handed back by the serial lists", printer_screen,
                   {item(3), key_alt_h, item(1), key_home, item(2), key_enter}, {}});
    all.push_back({"no printer", printer_screen, {item(5), key_enter}, {}});
    all.push_back({"account {X}", default_account_screen, {key_down, key_enter, key_enter},
                   {"HOME.DB", "{x}.db", "a~b.db"}});
    all.push_back({"directories", account_dirs_screen,
                   typed(" c:\\old") + Keys{key_enter} + typed("none") + Keys{key_enter} +
                       typed("c:" + std::string(58, 'a')) +  // a full field ends by itself
                       typed("data  ;my books") + Keys{key_enter, key_f1, key_enter},
                   {},
                   {"acct_dir.3"}});  // 61 characters once completed
    all.push_back({"cheque type and codes", check_printing_screen,
                   Keys{item(1)} + typed("e") + Keys{key_enter} +
                       Keys{item(2)} + typed("x1b") + Keys{key_enter} + typed("d27") + Keys{key_enter} +
                       typed("A$") + Keys{key_enter} + typed("27") + Keys{key_enter} + Keys{key_enter, key_enter} +
                       Keys{key_enter, key_enter} +                        // ENABLE: none
                       Keys{item(3)} + typed("QRSTQRSTQRSTD1") + Keys{key_enter} + typed("D2") +
                       Keys{key_enter, key_enter} +                        // 14 codes: full
                       Keys{key_enter, key_enter} +                        // OFF: none
                       Keys{item(5)},
                   {}});
    all.push_back({"Num Lock y", num_lock_screen, {'y', key_enter}, {}});
    all.push_back({"Num Lock Enter", num_lock_screen, {key_enter}, {}});
    return all;
}

using SettingTextScreensTest = ScreenTest;

TEST_F(SettingTextScreensTest, EveryRecordTheScreensWriteReadsBackToItsBytes) {
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.name);
        for (const std::string& name : scenario.files) write_file(name);
        start_with(sample_record());
        for (int k : scenario.keys) pc.key(k);
        ASSERT_TRUE(run(scenario.screen));
        EXPECT_TRUE(pc.script_done());
        for (const std::string& name : scenario.files) std::filesystem::remove(dir_ / name);

        const SettingsRecord record = file_record();
        for (const std::string& name : setting_names()) {
            SCOPED_TRACE(name);
            const std::string shown = get_setting(record, name).value();
            EXPECT_EQ(shown.starts_with("raw:"), scenario.raw.count(name) == 1) << shown;
            SettingsRecord again = record;
            ASSERT_EQ(set_setting(again, name, shown), "");
            EXPECT_TRUE(same(again, record)) << shown;
        }
    }
}

// The screens above did store what they were given.
TEST_F(SettingTextScreensTest, TheScenariosReachTheirFields) {
    auto after = [&](const Scenario& scenario) {
        for (const std::string& name : scenario.files) write_file(name);
        start_with(sample_record());
        for (int k : scenario.keys) pc.key(k);
        EXPECT_TRUE(run(scenario.screen));
        for (const std::string& name : scenario.files) std::filesystem::remove(dir_ / name);
        return file_record();
    };
    const std::vector<Scenario> all = scenarios();
    auto find = [&](const std::string& name) {
        for (const Scenario& s : all)
            if (s.name == name) return s;
        ADD_FAILURE() << name;
        return all.front();
    };
    EXPECT_EQ(after(find("COM1 2400, the rest left by Esc")).serial_init, 0xA0);
    EXPECT_STREQ(after(find("account {X}")).def_acct, "{X}.DB");
    const SettingsRecord dirs = after(find("directories"));
    EXPECT_EQ(get_setting(dirs, "acct_dir.1"), " C:\\OLD");
    EXPECT_EQ(get_setting(dirs, "acct_dir.2"), "\\NONE");
    EXPECT_EQ(std::string(dirs.acct_dir[2], 61), "C:\\" + std::string(58, 'A'));
    EXPECT_EQ(get_setting(dirs, "acct_dir.4"), "\\DATA  ;MY BOOKS");
    const SettingsRecord checks = after(find("cheque type and codes"));
    EXPECT_EQ(get_setting(checks, "chk_type"), "E");
    EXPECT_EQ(get_setting(checks, "sensor_off_codes"), "X1B X1B X24 X32 X37 X20 X20");
    EXPECT_EQ(get_setting(checks, "opt1_on_codes"), "X51 X52 X53 X54 X51 X52 X53 X54 X51 X52 X53 X54 X01 X02");
    EXPECT_EQ(after(find("Num Lock y")).num_lock_on, 1);
}

}  // namespace
