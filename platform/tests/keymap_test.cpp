// Console keymaps to decoder rows: which key each string is, which keys a
// keymap cannot send, and the reader's answer off a console.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "platform/keymap.h"
#include "platform/tests/console_keymaps.h"

using platform::ConsoleKeymap;
using platform::console_keys;

namespace {

// The code each string decodes to; -1 when no row has it.
int code_of(const platform::ConsoleKeys& keys, const std::string& bytes) {
    for (const auto& r : keys.rows)
        if (r.bytes == bytes) return r.code;
    return -1;
}

struct StringRow {
    const char* name;
    std::string bytes;
    int code;
};

void check_rows(const ConsoleKeymap& keymap, const std::vector<StringRow>& table) {
    auto keys = console_keys(keymap);
    for (const StringRow& r : table) EXPECT_EQ(code_of(keys, r.bytes), r.code) << r.name;
}

std::vector<int> range(int first, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

}  // namespace

TEST(ConsoleKeymap, BuiltinKeymapGivesShiftFnTheStringsOfF11On) {
    check_rows(console_keymaps::builtin(), {
        {"F1", "\x1B[[A", 0x23B}, {"F5", "\x1B[[E", 0x23F}, {"F6", "\x1B[17~", 0x240}, {"F10", "\x1B[21~", 0x244},
        {"Shift-F1, also F11", "\x1B[23~", 0x254}, {"Shift-F2, also F12", "\x1B[24~", 0x255},
        {"Shift-F3", "\x1B[25~", 0x256}, {"Shift-F4", "\x1B[26~", 0x257}, {"Shift-F5", "\x1B[28~", 0x258},
        {"Shift-F6", "\x1B[29~", 0x259}, {"Shift-F7", "\x1B[31~", 0x25A}, {"Shift-F8", "\x1B[32~", 0x25B},
        {"Shift-F9", "\x1B[33~", 0x25C}, {"Shift-F10", "\x1B[34~", 0x25D},
        {"Ctrl-F7 sends F7", "\x1B[18~", 0x241},
        {"Alt-Tab: no code", "\x1B\t", 0},
        {"Home is not read", "\x1B[1~", -1},
    });
    EXPECT_EQ(console_keys(console_keymaps::builtin()).cannot_send,
              join({{0x20F}, range(0x25E, 10), range(0x268, 10)}));
}

TEST(ConsoleKeymap, DistributionKeymapGivesShiftFnTheStringsOfF13On) {
    check_rows(console_keymaps::distribution(), {
        {"F1", "\x1B[[A", 0x23B}, {"F10", "\x1B[21~", 0x244},
        {"F11 is not read", "\x1B[23~", -1},
        {"Shift-F1", "\x1B[25~", 0x254}, {"Shift-F2", "\x1B[26~", 0x255}, {"Shift-F3", "\x1B[28~", 0x256},
        {"Shift-F4", "\x1B[29~", 0x257}, {"Shift-F5", "\x1B[31~", 0x258}, {"Shift-F6", "\x1B[32~", 0x259},
        {"Shift-F7", "\x1B[33~", 0x25A}, {"Shift-F8", "\x1B[34~", 0x25B},
        {"Shift-Tab (Alt-Tab sends it too)", "\x1B\t", 0x20F},
    });
    EXPECT_EQ(console_keys(console_keymaps::distribution()).cannot_send,
              join({{0x25C, 0x25D}, range(0x25E, 10), range(0x268, 10)}));
}

TEST(ConsoleKeymap, LoadedStringsAndModes) {
    // A keymap that gives Ctrl-F1 a string of its own, Shift-F2 one that is no
    // sequence, and Ctrl-F2 Ctrl-F1's string: only Ctrl-F1 becomes a key.
    ConsoleKeymap k = console_keymaps::distribution();
    k.strings[0x22] = "\x1B[1;5P";
    k.strings[0x0D] = "hello";
    k.entries[platform::table_ctrl][1] = 0x122;
    auto keys = console_keys(k);
    EXPECT_EQ(code_of(keys, "\x1B[1;5P"), 0x25E);
    EXPECT_EQ(code_of(keys, "hello"), -1);
    for (int code : {0x255, 0x25F}) EXPECT_NE(std::find(keys.cannot_send.begin(), keys.cannot_send.end(), code),
                                            keys.cannot_send.end()) << std::hex << code;
    EXPECT_EQ(std::find(keys.cannot_send.begin(), keys.cannot_send.end(), 0x25E), keys.cannot_send.end());

    // With Alt setting bit 7 instead of sending Esc, Meta_Tab is one byte: no Shift-Tab.
    k = console_keymaps::distribution();
    k.meta_escape = false;
    keys = console_keys(k);
    EXPECT_EQ(code_of(keys, "\x1B\t"), -1);
    EXPECT_EQ(keys.cannot_send.front(), 0x20F);
}

TEST(ConsoleKeymap, NoKeymapOffAConsole) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_FALSE(platform::read_console_keymap(fds[0]));
    close(fds[0]);
    close(fds[1]);
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);  // a terminal, as over ssh
    EXPECT_FALSE(platform::read_console_keymap(slave));
    close(master);
    close(slave);
    EXPECT_FALSE(platform::read_console_keymap(-1));
}
