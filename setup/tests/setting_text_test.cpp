// Settings by name as text: every kind of value read into the record's bytes
// (and no other byte touched), written back out in a form that reads back to
// the same bytes, and the values each field refuses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "setup/setting_text.h"

namespace {

// A record whose every byte is 0xA5, so any byte a setting should not touch shows.
SettingsRecord patterned() {
    // Every byte, padding included, is set by the memset below, so a byte compare between two
    // patterned() records is exact.
    SettingsRecord r;
    std::memset(&r, 0xA5, sizeof r);
    return r;
}

// The whole object is copied, padding and embedded NULs included, since the length is given as
// sizeof r rather than found by a NUL.
std::string bytes_of(const SettingsRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

// Empty when the two records are equal, else where they first differ.
std::string difference(const std::string& got, const std::string& want) {
    // This walks the length of want and reads got at the same index, so both are expected to be
    // full records from bytes_of. The first mismatch is given in decimal, e.g. "byte 16: 3, not
    // 165" for a port byte of 3 over the 0xA5 pattern.
    for (std::size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return "byte " + std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(got[i])) +
                   ", not " + std::to_string(static_cast<unsigned char>(want[i]));
    // The empty result is what the EXPECT_EQ(..., "") checks compare against, so a failure prints
    // the position rather than two whole records.
    return "";
}

// A 70-byte directory slot as the screen leaves it: the text, spaces out to 69 characters, then
// one NUL, so slot("\\DATA") is 5 + 64 + 1 bytes. The slots lie 70 apart, acct_dir.1 at 38 and
// acct_dir.15 at 38 + 14 × 70 = 1018.
std::string slot(const std::string& text) { return text + std::string(69 - text.size(), ' ') + '\0'; }
// A 15-byte code field holds the codes, then NULs, so 14 codes still end with one NUL. The six
// fields follow each other 15 apart from 1160.
std::string codes(const std::string& bytes) { return bytes + std::string(15 - bytes.size(), '\0'); }
std::string account(const std::string& name) { return name + std::string(20 - name.size(), '\0'); }

TEST(SettingText, NamesInRecordOrder) {
    const auto& names = setting_names();
    // The 34 names are the eight colours (0 to 7), printer_port, serial_init, def_acct, the
    // fifteen acct_dir.N (11 to 25), chk_type, six code fields and num_lock_on last.
    ASSERT_EQ(names.size(), 34u);
    EXPECT_EQ(names.front(), "screen_bg");
    EXPECT_EQ(names[9], "serial_init");
    EXPECT_EQ(names[11], "acct_dir.1");
    EXPECT_EQ(names[25], "acct_dir.15");
    EXPECT_EQ(names[26], "chk_type");
    EXPECT_EQ(names.back(), "num_lock_on");
    // A many-slot field without its number, and the reserved bytes, have no name, so both give an
    // empty optional rather than text.
    EXPECT_FALSE(get_setting(patterned(), "acct_dir"));
    EXPECT_FALSE(get_setting(patterned(), "reserved_1"));
}

// Each row sets one value on an all-0xA5 record and checks three things. Only the field's bytes at
// its offset may change, get_setting must show the given text, and setting that shown text again
// must give the same bytes.
TEST(SettingText, ValuesReachTheirBytesAndReadBack) {
    struct Row {
        const char* name;
        std::string value;
        std::size_t offset;
        std::string bytes;  // the field as stored
        std::string shown;  // what get_setting gives back
    };
    // Colour words are stored little-endian, so blue's 0x1000 is the bytes 00 10. A background
    // number n becomes n × 0x1000 (3 → 0x3000) and a foreground one n × 0x100 (15 → 0x0F00). Code
    // fields read X as hexadecimal, D as decimal taken modulo 256 (D-1 → 0xFF, D300 → 0x2C) and A
    // as the next character raised to upper case (Aa → 0x41). Directories are raised the same way,
    // which turns {, } and ~ into [, ] and ^.
    const Row rows[] = {
        {"screen_bg", "blue", 0, std::string("\x00\x10", 2), "blue"},
        {"menu_bg", " Light-Grey ", 4, std::string("\x00\x70", 2), "light grey"},
        {"screen_fg", "LIGHT  cyan", 2, std::string("\x00\x0B", 2), "light cyan"},
        {"menu_fg", "black", 6, std::string("\x00\x00", 2), "black"},
        {"info_fg", "white", 10, std::string("\x00\x0F", 2), "white"},
        // A number up to 15 is the colour's number, a larger one its word.
        {"help_bg", "0x7000", 12, std::string("\x00\x70", 2), "light grey"},
        {"info_bg", "3", 8, std::string("\x00\x30", 2), "cyan"},
        {"help_fg", "15", 14, std::string("\x00\x0F", 2), "white"},
        {"menu_fg", "0x0E00", 6, std::string("\x00\x0E", 2), "yellow"},
        {"screen_fg", "0", 2, std::string("\x00\x00", 2), "black"},
        {"printer_port", "com1", 16, std::string("\x03\x00", 2), "COM1"},
        {"printer_port", "FILE", 16, std::string("\x05\x00", 2), "FILE"},
        {"printer_port", "2", 16, std::string("\x02\x00", 2), "LPT2"},
        {"serial_init", "9600,n,8,1", 1250, std::string("\xE3\x00", 2), "9600,n,8,1"},
        {"serial_init", "1200, E, 7, 2", 1250, std::string("\x9E\x00", 2), "1200,e,7,2"},
        {"serial_init", "110,odd,8,1", 1250, std::string("\x0B\x00", 2), "110,o,8,1"},
        {"serial_init", "0xC7", 1250, std::string("\xC7\x00", 2), "4800,n,8,2"},
        // The bits list left by Esc: a byte the screen makes that has no written form.
        {"serial_init", "0xA0", 1250, std::string("\xA0\x00", 2), "0xA0"},
        {"def_acct", "home.db", 18, account("HOME.DB"), "HOME.DB"},
        {"def_acct", "{x}.Db", 18, account("{X}.DB"), "{X}.DB"},
        {"def_acct", "", 18, account(""), ""},
        {"def_acct", "None", 18, account(""), ""},
        {"acct_dir.1", "c:account  ;my books", 38, slot("C:\\ACCOUNT  ;MY BOOKS"), "C:\\ACCOUNT  ;MY BOOKS"},
        {"acct_dir.15", "data", 1018, slot("\\DATA"), "\\DATA"},
        {"acct_dir.2", "", 108, slot(""), ""},
        {"acct_dir.3", "d:\\a{b}~", 178, slot("D:\\A[B]^"), "D:\\A[B]^"},  // as the screen's field takes them
        // The screen's field is 60 characters wide, the drive form included.
        {"acct_dir.4", "c:" + std::string(57, 'x'), 248, slot("C:\\" + std::string(57, 'X')),
         "C:\\" + std::string(57, 'X')},
        // Stored as typed on the screen: the slot then counts as empty.
        {"acct_dir.5", " C:\\OLD", 318, slot(" C:\\OLD"), " C:\\OLD"},
        // The screen reads none as a directory's name too.
        {"acct_dir.6", "none", 388, slot("\\NONE"), "\\NONE"},
        {"chk_type", "c", 1158, std::string("\x03\x00", 2), "C"},
        {"chk_type", "K", 1158, std::string("\x0B\x00", 2), "K"},
        {"chk_type", "none", 1158, std::string("\x00\x00", 2), "none"},
        {"chk_type", "", 1158, std::string("\x00\x00", 2), "none"},
        {"sensor_off_codes", "X1B D64 x0f", 1160, codes("\x1B\x40\x0F"), "X1B X40 X0F"},
        {"sensor_on_codes", "A$  A D-1\tD300 Aa", 1175, codes("\x24\x20\xFF\x2C\x41"), "X24 X20 XFF X2C X41"},
        {"opt1_on_codes", "none", 1190, codes(""), "none"},
        {"opt1_off_codes", "", 1205, codes(""), "none"},
        {"opt2_on_codes", "X7F D+9 X-1", 1220, codes("\x7F\x09\xFF"), "X7F X09 XFF"},
        {"opt2_off_codes", "X1 X2 X3 X4 X5 X6 X7 X8 X9 XA XB XC XD XE", 1235,
         codes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E"),
         "X01 X02 X03 X04 X05 X06 X07 X08 X09 X0A X0B X0C X0D X0E"},
        {"num_lock_on", "ON", 1252, "\x01", "yes"},
        {"num_lock_on", "y", 1252, "\x01", "yes"},
        {"num_lock_on", "YES", 1252, "\x01", "yes"},
        {"num_lock_on", "1", 1252, "\x01", "yes"},
        {"num_lock_on", "no", 1252, std::string(1, '\0'), "no"},
        {"num_lock_on", "N", 1252, std::string(1, '\0'), "no"},
        {"num_lock_on", "0", 1252, std::string(1, '\0'), "no"},
        // raw: stores what no screen would, and reads back in the same form.
        {"screen_bg", "raw:0x8000", 0, std::string("\x00\x80", 2), "raw:0x8000"},
        {"help_fg", "raw:15", 14, std::string("\x0F\x00", 2), "raw:0x000F"},
        {"printer_port", "raw:0", 16, std::string("\x00\x00", 2), "raw:0x0000"},
        {"chk_type", "raw:0x20", 1158, std::string("\x20\x00", 2), "raw:0x0020"},
        {"serial_init", "raw:0x1E3", 1250, std::string("\xE3\x01", 2), "raw:0x01E3"},
        {"num_lock_on", "raw:7", 1252, "\x07", "raw:0x07"},
        {"def_acct", "raw:686f6d652e6462", 18, account("home.db"), "raw:686F6D652E6462"},
        {"sensor_on_codes", "raw:1B0040", 1175, codes(std::string("\x1B\x00\x40", 3)), "raw:1B0040"},
        {"acct_dir.8", "raw:633A5C", 528, "c:\\" + std::string(67, '\0'), "raw:633A5C"},
    };
    // A raw: value is stored as the number itself, not shifted like a colour number. So raw:15 on
    // help_fg gives the bytes 0F 00 and shows back as raw:0x000F, padded to the field's width.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "=" + r.value);
        SettingsRecord record = patterned();
        ASSERT_EQ(set_setting(record, r.name, r.value), "");
        // The expected record is the pattern with only this field replaced. Replacing as many
        // bytes as are inserted keeps its length at sizeof(SettingsRecord) for difference.
        std::string want = bytes_of(patterned());
        want.replace(r.offset, r.bytes.size(), r.bytes);
        EXPECT_EQ(difference(bytes_of(record), want), "");
        // The shown form need not match the typed one: " Light-Grey " shows as "light grey", and
        // "0x0E00" shows as "yellow".
        EXPECT_EQ(get_setting(record, r.name), r.shown);

        // A fresh pattern is used, not the record just set, so the shown text alone must produce
        // every byte of the field, e.g. "1200,e,7,2" gives 9E 00 again.
        SettingsRecord again = patterned();
        ASSERT_EQ(set_setting(again, r.name, r.shown), "");
        EXPECT_EQ(difference(bytes_of(again), want), "");
    }
}

// A refused value must leave every byte at 0xA5, so a partly applied value, such as the first 14
// of 15 codes, also fails here.
TEST(SettingText, RefusalsSayWhyAndChangeNothing) {
    struct Row {
        const char* name;
        std::string value;
        const char* why;
    };
    // Each why is a fragment looked for inside the message. Plain numbers above 15 are colour
    // words, so 255 is the word 0x00FF and is refused as no background. D256 wraps to 0 as D0
    // does, and both are refused with the 0 they give. A directory of "C:" and 58 letters is 60
    // characters typed but 61 once the backslash is put in.
    const Row rows[] = {
        {"no_such", "1", "no setting of that name"},
        {"acct_dir.0", "C:\\", "no setting of that name"},
        {"acct_dir.16", "C:\\", "no setting of that name"},
        {"screen_bg", "light blue", "a background colour"},
        {"help_bg", "yellow", "a background colour"},
        {"help_bg", "dark grey", "dark grey included"},
        {"screen_bg", "8", "its number 0 to 7"},
        {"screen_bg", "0x8000", "its word 0x0000 to 0x7000"},
        {"screen_bg", "256", "a background colour"},
        {"screen_bg", "255", "a background colour"},
        {"screen_bg", "0x0100", "a background colour"},
        {"screen_fg", "purple", "a colour"},
        {"screen_fg", "16", "its number 0 to 15"},
        {"screen_fg", "0x1000", "its word 0x0000 to 0x0F00"},
        {"screen_fg", "0x8F00", "a colour"},
        {"screen_fg", "0x10000", "a colour"},
        {"menu_bg", "-1", "a background colour"},
        {"printer_port", "LPT3", "LPT1, LPT2"},
        {"printer_port", "0", "their numbers 1 to 5"},
        {"printer_port", "6", "their numbers 1 to 5"},
        {"printer_port", "12345", "their numbers 1 to 5"},
        {"serial_init", "9600,n,8", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "19200,n,8,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9600,m,8,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9600,n,6,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9600,n,8,3", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "9,n,8,1", "BAUD,PARITY,BITS,STOP"},
        {"serial_init", "0x1E3", "0x00 to 0xFF"},
        {"serial_init", "0x13", "parity bits 4-3 not 10"},  // no list sets parity bits 10
        {"serial_init", "0xE1", "word length bits 1-0 not 01"},
        {"def_acct", "HOME.TXT", "account file name"},
        {"def_acct", "NINECHARS.DB", "account file name"},
        {"def_acct", ".DB", "account file name"},
        {"def_acct", "HO ME.DB", "account file name"},
        {"def_acct", "HOME.DB.DB", "account file name"},
        {"def_acct", "A~B.DB", "account file name"},  // a pick list's items end at a "~"
        {"acct_dir.1", std::string(61, 'A'), "at most 60 characters"},
        {"acct_dir.1", "C:" + std::string(58, 'A'), "at most 60 characters"},  // 61 once completed
        {"acct_dir.1", "C:\\A\tB", "printable ASCII"},
        {"acct_dir.1", "C:\\CAF\xE9", "printable ASCII"},
        {"chk_type", "L", "a letter A to K"},
        {"chk_type", "5", "a letter A to K"},
        {"chk_type", "255", "a letter A to K"},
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
        {"sensor_off_codes", "A\x01", "A\\x01 is not a code"},
        {"opt2_off_codes", "X1 X2 X3 X4 X5 X6 X7 X8 X9 XA XB XC XD XE XF", "15 codes; at most 14 fit"},
        {"num_lock_on", "maybe", "yes or no"},
        {"num_lock_on", "2", "yes or no"},
        {"num_lock_on", "256", "yes or no"},
        {"screen_bg", "raw:0x10000", "raw: and a number 0 to 0xFFFF"},
        {"screen_bg", "raw:", "raw: and a number"},
        {"num_lock_on", "raw:256", "raw: and a number 0 to 0xFF"},
        {"def_acct", "raw:123", "raw: and at most 20 bytes in hexadecimal"},
        {"def_acct", "raw:ZZ", "raw: and at most 20 bytes"},
        {"acct_dir.1", "raw:" + std::string(142, '4'), "raw: and at most 70 bytes"},
        {"sensor_on_codes", "raw:" + std::string(32, '1'), "raw: and at most 15 bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + "=" + r.value);
        SettingsRecord record = patterned();
        // The second call only builds the failure text, and it runs only when the check fails. It
        // acts on the same record, which the next check still requires to be untouched.
        EXPECT_NE(set_setting(record, r.name, r.value).find(r.why), std::string::npos)
            << set_setting(record, r.name, r.value);
        EXPECT_EQ(difference(bytes_of(record), bytes_of(patterned())), "");
    }
}

// Here the bytes go in by memcpy, past set_setting, to cover forms a screen or a new file can
// leave that plain text cannot name. get_setting must still give a text, raw: or plain, that sets
// back to exactly those bytes.
TEST(SettingText, BytesNoScreenWritesReadBackThroughRaw) {
    struct Row {
        const char* name;
        std::size_t offset;
        std::string bytes;  // put into a record of the screens' own values
        std::string shown;
    };
    // "raw:" and the bytes in hexadecimal, up to the last that is not zero.
    auto raw = [](std::string bytes) {
        while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
        // This mirrors the raw: form for byte fields. Trailing NULs are dropped before printing,
        // so account("home.db") gives 7 bytes and 14 hex digits. A NUL with later bytes after it
        // is kept, as in the def_acct row with "X" after the name.
        std::string out = "raw:";
        for (unsigned char c : bytes) {
            char pair[3];
            // Each byte becomes two upper-case hex digits, and pair holds them plus snprintf's
            // terminating NUL.
            std::snprintf(pair, sizeof pair, "%02X", c);
            out += pair;
        }
        return out;
    };
    // This is 61 characters plus padding and NUL, longer than the 60 that set_setting takes as
    // plain text, so it can come back only through raw:.
    const std::string typed_full = slot("C:\\" + std::string(58, 'A'));  // 60 typed, 61 once completed
    // Two different empty forms, 70 NULs and slot(""), both show as "". Each is set back on its
    // own record, so the empty text must leave whichever form is there unchanged.
    const Row rows[] = {
        {"screen_bg", 0, std::string("\x00\x80", 2), "raw:0x8000"},  // the blink bit alone
        {"screen_bg", 0, std::string("\x00\x90", 2), "raw:0x9000"},
        {"menu_bg", 4, std::string("\x01\x10", 2), "raw:0x1001"},
        {"info_fg", 10, std::string("\x0F\x00", 2), "raw:0x000F"},
        {"help_fg", 14, std::string("\x00\x1F", 2), "raw:0x1F00"},
        {"printer_port", 16, std::string("\x00\x00", 2), "raw:0x0000"},
        {"printer_port", 16, std::string("\x39\x30", 2), "raw:0x3039"},
        {"serial_init", 1250, std::string("\xE3\x01", 2), "raw:0x01E3"},
        {"serial_init", 1250, std::string("\x13\x00", 2), "raw:0x0013"},
        {"serial_init", 1250, std::string("\x00\x00", 2), "0x00"},  // every serial list left by Esc
        {"chk_type", 1158, std::string("\x0C\x00", 2), "raw:0x000C"},
        {"num_lock_on", 1252, "\x02", "raw:0x02"},
        {"def_acct", 18, account("home.db"), "raw:686F6D652E6462"},
        {"def_acct", 18, account("A~B.DB"), "raw:417E422E4442"},
        {"def_acct", 18, "HOME.DB" + std::string(1, '\0') + "X" + std::string(11, '\0'), "raw:484F4D452E44420058"},
        {"def_acct", 18, std::string(20, 'A'), raw(std::string(20, 'A'))},  // no NUL
        {"acct_dir.1", 38, std::string(70, '\0'), ""},  // as a new file has it: empty already
        {"acct_dir.1", 38, slot(""), ""},
        {"acct_dir.1", 38, slot("C:\\data"), raw(slot("C:\\data"))},
        {"acct_dir.1", 38, "C:\\DATA" + std::string(63, '\0'), "raw:433A5C44415441"},  // never committed
        {"acct_dir.1", 38, slot("C:DATA"), raw(slot("C:DATA"))},                      // not completed
        {"acct_dir.1", 38, std::string(70, 'A'), raw(std::string(70, 'A'))},
        {"acct_dir.2", 108, typed_full, raw(typed_full)},
        {"sensor_off_codes", 1160, std::string(15, '\x1B'), raw(std::string(15, '\x1B'))},  // no NUL
        {"sensor_on_codes", 1175, codes(std::string("\x1B\x00\x40", 3)), "raw:1B0040"},  // a byte after the NUL
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(r.offset));
        // The record is zero-filled, so padding and every other field start known.
        SettingsRecord record{};
        // An all-zero record holds printer_port 0, which shows only as raw:0x0000, so LPT1 gives
        // the base record a port the screens write.
        ASSERT_EQ(set_setting(record, "printer_port", "LPT1"), "");
        // Each row's bytes span the field's full width, written without any of set_setting's
        // checks.
        std::memcpy(reinterpret_cast<char*>(&record) + r.offset, r.bytes.data(), r.bytes.size());
        const auto shown = get_setting(record, r.name);
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, r.shown);
        // Set back on the record it came from: the very same bytes.
        SettingsRecord again = record;
        // The text is set on a copy of the same record, not a fresh one, since some shown forms,
        // such as the empty directory, stand for more than one byte form.
        ASSERT_EQ(set_setting(again, r.name, *shown), "");
        EXPECT_EQ(difference(bytes_of(again), bytes_of(record)), "");
    }
}

// shown_text escapes each byte outside printable ASCII as \xHH and keeps a value of 40 characters
// whole. A longer one is cut after 40 input characters and ends with the full count: 39 + 1 + 100
// = 140.
TEST(SettingText, MessagesShowAShortEscapedValue) {
    EXPECT_EQ(shown_text("C:\\DATA"), "C:\\DATA");
    EXPECT_EQ(shown_text("a\tb\x1B[31m\xE9"), "a\\x09b\\x1B[31m\\xE9");
    EXPECT_EQ(shown_text(std::string(40, 'x')), std::string(40, 'x'));
    EXPECT_EQ(shown_text(std::string(39, 'x') + "\x07" + std::string(100, 'y')),
              std::string(39, 'x') + "\\x07... (140 characters)");
    // escaped does no cutting. 0x7F is escaped while ~ (0x7E) is kept, and the NUL is present only
    // because the string is built with length 3.
    EXPECT_EQ(escaped(std::string("\0\x7F~", 3)), "\\x00\\x7F~");
}

}  // namespace
