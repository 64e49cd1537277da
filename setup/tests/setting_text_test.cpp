// Settings by name as text: every kind of value read into the record's bytes
// (and no other byte touched), written back out in a form that reads back to
// the same bytes, and the values each field refuses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "setup/setting_text.h"

namespace {

// A record whose every byte is 0xA5, so any byte a setting should not touch shows.
SettingsRecord patterned() {
    SettingsRecord r;
    std::memset(&r, 0xA5, sizeof r);
    return r;
}

std::string bytes_of(const SettingsRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

// Empty when the two records are equal, else where they first differ.
std::string difference(const std::string& got, const std::string& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(got[i])) +
                   ", not " + std::to_string(static_cast<unsigned char>(want[i]));
    return "";
}

std::string slot(const std::string& text) { return text + std::string(69 - text.size(), ' ') + '\0'; }
std::string codes(const std::string& bytes) { return bytes + std::string(15 - bytes.size(), '\0'); }
std::string account(const std::string& name) { return name + std::string(20 - name.size(), '\0'); }

TEST(SettingText, NamesInRecordOrder) {
    const auto& names = setting_names();
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names.front(), "screen_bg");
    EXPECT_EQ(names[9], "serial_init");
    EXPECT_EQ(names[11], "acct_dir.1");
    EXPECT_EQ(names[25], "acct_dir.15");
    EXPECT_EQ(names[26], "chk_type");
    EXPECT_EQ(names.back(), "num_lock_on");
    EXPECT_FALSE(get_setting(patterned(), "acct_dir"));
    EXPECT_FALSE(get_setting(patterned(), "reserved_1"));
}

TEST(SettingText, ValuesReachTheirBytesAndReadBack) {
    struct Row {
        const char* name;
        std::string value;
        std::size_t offset;
        std::string bytes;  // the field as stored
        std::string shown;  // what get_setting gives back
    };
    const Row rows[] = {
        {"screen_bg", "blue", 0, std::string("\x00\x10", 2), "blue"},
        {"menu_bg", " Light-Grey ", 4, std::string("\x00\x70", 2), "light grey"},
        {"screen_fg", "LIGHT  cyan", 2, std::string("\x00\x0B", 2), "light cyan"},
        {"menu_fg", "black", 6, std::string("\x00\x00", 2), "black"},
        {"info_fg", "white", 10, std::string("\x00\x0F", 2), "white"},
        {"help_bg", "0x7000", 12, std::string("\x00\x70", 2), "light grey"},
        // A number is the attribute word itself, stray bits and all.
        {"info_bg", "0x8100", 8, std::string("\x00\x81", 2), "0x8100"},
        {"help_fg", "15", 14, std::string("\x0F\x00", 2), "0x000F"},
        {"printer_port", "com1", 16, std::string("\x03\x00", 2), "COM1"},
        {"printer_port", "FILE", 16, std::string("\x05\x00", 2), "FILE"},
        {"printer_port", "9", 16, std::string("\x09\x00", 2), "9"},
        {"serial_init", "9600,n,8,1", 1250, std::string("\xE3\x00", 2), "9600,n,8,1"},
        {"serial_init", "1200, E, 7, 2", 1250, std::string("\x9E\x00", 2), "1200,e,7,2"},
        {"serial_init", "110,odd,8,1", 1250, std::string("\x0B\x00", 2), "110,o,8,1"},
        {"serial_init", "0x13", 1250, std::string("\x13\x00", 2), "0x13"},  // parity bits 10: no form
        {"serial_init", "0x1E3", 1250, std::string("\xE3\x01", 2), "0x1E3"},
        {"def_acct", "home.db", 18, account("HOME.DB"), "HOME.DB"},
        {"def_acct", "", 18, account(""), ""},
        {"acct_dir.1", "c:account  ;my books", 38, slot("C:\\ACCOUNT  ;MY BOOKS"), "C:\\ACCOUNT  ;MY BOOKS"},
        {"acct_dir.15", "data", 1018, slot("\\DATA"), "\\DATA"},
        {"acct_dir.2", "", 108, slot(""), ""},
        {"acct_dir.3", "d:\\a{b}~", 178, slot("D:\\A[B]^"), "D:\\A[B]^"},  // as the screen's field takes them
        // Longer than the screen's field: the slot holds 69 once completed.
        {"acct_dir.4", std::string(68, 'x'), 248, slot("\\" + std::string(68, 'X')), "\\" + std::string(68, 'X')},
        {"chk_type", "c", 1158, std::string("\x03\x00", 2), "C"},
        {"chk_type", "K", 1158, std::string("\x0B\x00", 2), "K"},
        {"chk_type", "none", 1158, std::string("\x00\x00", 2), "none"},
        {"chk_type", "0x20", 1158, std::string("\x20\x00", 2), "32"},
        {"sensor_off_codes", "X1B D64 x0f", 1160, codes("\x1B\x40\x0F"), "X1B X40 X0F"},
        {"sensor_on_codes", "A$  A D-1\tD300 Aa", 1175, codes("\x24\x20\xFF\x2C\x41"), "X24 X20 XFF X2C X41"},
        {"opt1_on_codes", "none", 1190, codes(""), "none"},
        {"opt1_off_codes", "", 1205, codes(""), "none"},
        {"opt2_on_codes", "X7F D+9 X-1", 1220, codes("\x7F\x09\xFF"), "X7F X09 XFF"},
        {"opt2_off_codes", "X1 X2 X3 X4 X5 X6 X7 X8 X9 XA XB XC XD XE", 1235,
         codes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E"),
         "X01 X02 X03 X04 X05 X06 X07 X08 X09 X0A X0B X0C X0D X0E"},
        {"num_lock_on", "ON", 1252, "\x01", "yes"},
        {"num_lock_on", "no", 1252, std::string(1, '\0'), "no"},
        {"num_lock_on", "7", 1252, "\x07", "7"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "=" + r.value);
        SettingsRecord record = patterned();
        ASSERT_EQ(set_setting(record, r.name, r.value), "");
        std::string want = bytes_of(patterned());
        want.replace(r.offset, r.bytes.size(), r.bytes);
        EXPECT_EQ(difference(bytes_of(record), want), "");
        EXPECT_EQ(get_setting(record, r.name), r.shown);

        SettingsRecord again = patterned();
        ASSERT_EQ(set_setting(again, r.name, r.shown), "");
        EXPECT_EQ(difference(bytes_of(again), want), "");
    }
}

TEST(SettingText, RefusalsSayWhyAndChangeNothing) {
    struct Row {
        const char* name;
        std::string value;
        const char* why;
    };
    const Row rows[] = {
        {"no_such", "1", "no setting of that name"},
        {"acct_dir.0", "C:\\", "no setting of that name"},
        {"acct_dir.16", "C:\\", "no setting of that name"},
        {"screen_bg", "light blue", "first eight colours"},
        {"help_bg", "yellow", "first eight colours"},
        {"screen_fg", "purple", "a colour"},
        {"screen_fg", "0x10000", "a colour"},
        {"menu_bg", "-1", "a colour"},
        {"printer_port", "LPT3", "LPT1, LPT2"},
        {"serial_init", "9600,n,8", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "19200,n,8,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9600,m,8,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9600,n,6,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9600,n,8,3", "BAUD,PARITY,BITS,STOP"},
        {"def_acct", "HOME.TXT", "account file name"},
        {"def_acct", "NINECHARS.DB", "account file name"},
        {"def_acct", ".DB", "account file name"},
        {"def_acct", "HO ME.DB", "account file name"},
        {"def_acct", "HOME.DB.DB", "account file name"},
        {"acct_dir.1", std::string(69, 'A'), "at most 69 characters"},
        {"acct_dir.1", "C:" + std::string(68, 'A'), "at most 69 characters"},
        {"acct_dir.1", " C:\\DATA", "begins with a blank"},
        {"acct_dir.1", "C:\\A\tB", "printable ASCII"},
        {"acct_dir.1", "C:\\CAF\xE9", "printable ASCII"},
        {"chk_type", "L", "a letter A to K"},
        {"chk_type", "AB", "a letter A to K"},
        {"sensor_off_codes", "X1B Q5", "Q5 is not a code"},
        {"sensor_off_codes", "27", "27 is not a code"},
        {"sensor_off_codes", "D1000", "D1000 is not a code"},
        {"sensor_off_codes", "X", "X is not a code"},
        {"sensor_off_codes", "X+7F", "X+7F is not a code"},
        {"sensor_off_codes", "XG", "XG is not a code"},
        {"sensor_off_codes", "A$$", "A$$ is not a code"},
        {"sensor_off_codes", "D0", "D0 gives the code 0"},
        {"sensor_off_codes", "D256", "D256 gives the code 0"},
        {"opt2_off_codes", "X1 X2 X3 X4 X5 X6 X7 X8 X9 XA XB XC XD XE XF", "15 codes; at most 14 fit"},
        {"num_lock_on", "maybe", "yes, no"},
        {"num_lock_on", "256", "yes, no"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "=" + r.value);
        SettingsRecord record = patterned();
        EXPECT_NE(set_setting(record, r.name, r.value).find(r.why), std::string::npos)
            << set_setting(record, r.name, r.value);
        EXPECT_EQ(difference(bytes_of(record), bytes_of(patterned())), "");
    }
}

}  // namespace
