// Two console keymaps as the keyboard ioctls return them, measured on a
// 6.1 kernel in QEMU: the kernel's built-in keymap, and the one a
// distribution loads at boot (console-setup's `ckbcomp us`, put in force
// with loadkeys).
#pragma once

#include <algorithm>
#include <initializer_list>

#include "platform/keymap.h"

namespace console_keymaps {

// The kernel's function key strings, by keysym value: F1-F20, then Find,
// Insert, Remove, Select, Prior, Next, Macro, Help, Do, Pause.
inline std::map<int, std::string> kernel_strings() {
    static const char* const strings[] = {
        "\x1B[[A", "\x1B[[B", "\x1B[[C", "\x1B[[D", "\x1B[[E", "\x1B[17~", "\x1B[18~", "\x1B[19~", "\x1B[20~",
        "\x1B[21~", "\x1B[23~", "\x1B[24~", "\x1B[25~", "\x1B[26~", "\x1B[28~", "\x1B[29~", "\x1B[31~", "\x1B[32~",
        "\x1B[33~", "\x1B[34~", "\x1B[1~", "\x1B[2~", "\x1B[3~", "\x1B[4~", "\x1B[5~", "\x1B[6~", "\x1B[M", "",
        "", "\x1B[P"};
    std::map<int, std::string> m;
    for (int i = 0; i < 30; ++i) m[i] = strings[i];
    return m;
}

// F1..F10 and Tab of one table: function keysyms from `first_fn` on (F1 is
// 0x100), the two given for F9 and F10, and Tab's keysym.
inline std::array<std::uint16_t, platform::keymap_keys> row(int first_fn, std::uint16_t f9, std::uint16_t f10,
                                                            std::uint16_t tab) {
    std::array<std::uint16_t, platform::keymap_keys> r{};
    for (int f = 0; f < 8; ++f) r[f] = static_cast<std::uint16_t>(first_fn + f);
    r[8] = f9;
    r[9] = f10;
    r[platform::keymap_tab] = tab;
    return r;
}

constexpr std::uint16_t tab = 0x0009, meta_tab = 0x0809, hole = 0x0200;

// A keymap from its tables plain, Shift, Ctrl and Alt, with the kernel's strings.
inline platform::ConsoleKeymap keymap(std::initializer_list<std::array<std::uint16_t, platform::keymap_keys>> tables) {
    platform::ConsoleKeymap k;
    std::copy(tables.begin(), tables.end(), k.entries.begin());
    k.strings = kernel_strings();
    return k;
}

// Shift+Fn is F(n+10), Ctrl+Fn is Fn, Alt+Fn switches to console n; Shift-Tab
// is Tab, Alt-Tab Esc Tab.
inline platform::ConsoleKeymap builtin() {
    return keymap({row(0x100, 0x108, 0x109, tab), row(0x10A, 0x112, 0x113, tab), row(0x100, 0x108, 0x109, hole),
                   row(0x500, 0x508, 0x509, meta_tab)});
}

// Shift+F1..F8 are F13..F20 and Shift+F9, F10 are F21, F22, Ctrl+Fn is
// F(n+24): those have no strings. Shift-Tab and Alt-Tab are both Esc Tab.
inline platform::ConsoleKeymap distribution() {
    platform::ConsoleKeymap k = keymap({row(0x100, 0x108, 0x109, tab), row(0x10C, 0x11E, 0x11F, meta_tab),
                                        row(0x122, 0x12A, 0x12B, tab), row(0x500, 0x508, 0x509, meta_tab)});
    for (int i = 30; i < 60; ++i) k.strings[i] = "";
    return k;
}

}  // namespace console_keymaps
