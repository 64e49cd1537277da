// The keymap of a Linux virtual console. What a function key sends there is
// not fixed: the kernel's built-in keymap gives Shift+Fn the string of
// F(n+10), the keymaps distributions load give Shift+F1..F8 those of F13..F20
// and leave others empty. So on a console the backend reads the keymap in
// force once (read_console_keymap, ioctls that need no privilege and change
// nothing) and turns it into decoder rows (console_keys, a pure function).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The keys read: F1..F10, then Tab.
constexpr int keymap_tab = 10;
constexpr int keymap_keys = 11;
// The modifier tables read, by index: none, Shift, Ctrl, Alt.
enum KeymapTable { table_plain, table_shift, table_ctrl, table_alt, keymap_tables };

struct ConsoleKeymap {
    // Keysyms as the kernel gives them: type in the high byte, value in the low.
    std::array<std::array<std::uint16_t, keymap_keys>, keymap_tables> entries{};
    // The string of each function keysym, by its value (F1 is 0).
    std::map<int, std::string> strings;
    // Alt (Meta_ keysyms) sends Esc before the key rather than setting bit 7.
    bool meta_escape = true;
};

// Bytes the console sends for one key, and its library key code (0x200 +
// scan code, or the character); code 0 for a key with no code (Alt-Tab),
// whose bytes are taken and dropped.
struct KeyRow {
    std::string bytes;
    int code = 0;
};

struct ConsoleKeys {
    std::vector<KeyRow> rows;
    // The keys of F1-F10, Shift-, Ctrl- and Alt-F1..F10 and Shift-Tab that this
    // keymap cannot send: they send nothing, or what another key sends.
    std::vector<int> cannot_send;
};

// Rows for every string a function key or Tab sends with a modifier. Where
// keys share a string the first in the order plain, Shift, Ctrl, Alt keeps it:
// Ctrl-F7 that sends F7's string is F7, and F11 that sends Shift-F1's string
// (not read here) is Shift-F1.
ConsoleKeys console_keys(const ConsoleKeymap& keymap);

// The keymap in force on the console `fd`; none when `fd` is not a virtual console.
std::optional<ConsoleKeymap> read_console_keymap(int fd);

}  // namespace platform
