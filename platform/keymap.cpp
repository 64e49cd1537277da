// The console keymap: its reader (keyboard ioctls on the terminal) and the
// pure function that turns what they return into decoder rows.
#include "platform/keymap.h"

#include <algorithm>
#include <cstring>
#include <linux/kd.h>
#include <linux/keyboard.h>
#include <sys/ioctl.h>

namespace platform {

namespace {

// Library key codes of F1 in each table; Tab's by table (0: no code).
constexpr int fkey_base[keymap_tables] = {0x23B, 0x254, 0x25E, 0x268};
constexpr int tab_code[keymap_tables] = {9, 0x20F, 0, 0};  // Ctrl-Tab and Alt-Tab have none

int key_code(int table, int key) { return key == keymap_tab ? tab_code[table] : fkey_base[table] + key; }

// What a keysym makes the console send; empty for one that sends nothing
// (a console switch, a hole in the map, a function key without a string).
std::string keysym_bytes(std::uint16_t keysym, const ConsoleKeymap& keymap) {
    const int type = KTYP(keysym), value = KVAL(keysym);
    switch (type) {
    case KT_FN: {
        auto it = keymap.strings.find(value);
        return it == keymap.strings.end() ? std::string() : it->second;
    }
    case KT_META:
        if (keymap.meta_escape) return std::string("\x1B") + static_cast<char>(value);
        return std::string(1, static_cast<char>(value | 0x80));
    case KT_LATIN:
    case KT_LETTER:
        return std::string(1, static_cast<char>(value));
    default:
        return {};
    }
}

}  // namespace

ConsoleKeys console_keys(const ConsoleKeymap& keymap) {
    // Only what starts with Esc is a sequence; a lone character stays that character.
    auto sequence = [](const std::string& bytes) { return bytes.size() >= 2 && bytes[0] == '\x1B'; };
    std::map<std::string, int> owner;  // bytes -> the key code that keeps them
    ConsoleKeys keys;
    // Keys with a code come first: a codeless key (Alt-Tab) never takes a string from one.
    for (bool with_code : {true, false}) {
        for (int table = 0; table < keymap_tables; ++table) {
            for (int key = 0; key < keymap_keys; ++key) {
                const int code = key_code(table, key);
                if ((code != 0) != with_code) continue;
                const std::string bytes = keysym_bytes(keymap.entries[table][key], keymap);
                if (sequence(bytes) && owner.emplace(bytes, code).first->second == code) continue;
                if (code >= 0x200) keys.cannot_send.push_back(code);
            }
        }
    }
    for (const auto& [bytes, code] : owner) keys.rows.push_back({bytes, code});
    std::sort(keys.cannot_send.begin(), keys.cannot_send.end());
    return keys;
}

std::optional<ConsoleKeymap> read_console_keymap(int fd) {
    char type = 0;
    if (::ioctl(fd, KDGKBTYPE, &type) != 0) return std::nullopt;  // not a virtual console
    static const int tables[keymap_tables] = {0, 1 << KG_SHIFT, 1 << KG_CTRL, 1 << KG_ALT};
    static const int keycodes[keymap_keys] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 15};  // F1..F10, Tab
    ConsoleKeymap keymap;
    for (int t = 0; t < keymap_tables; ++t) {
        for (int k = 0; k < keymap_keys; ++k) {
            kbentry entry{};
            entry.kb_table = static_cast<unsigned char>(tables[t]);
            entry.kb_index = static_cast<unsigned char>(keycodes[k]);
            if (::ioctl(fd, KDGKBENT, &entry) != 0) return std::nullopt;
            keymap.entries[t][k] = entry.kb_value;
            if (KTYP(entry.kb_value) != KT_FN || keymap.strings.count(KVAL(entry.kb_value))) continue;
            kbsentry text{};
            text.kb_func = static_cast<unsigned char>(KVAL(entry.kb_value));
            if (::ioctl(fd, KDGKBSENT, &text) != 0) continue;
            const char* s = reinterpret_cast<const char*>(text.kb_string);
            keymap.strings[text.kb_func] = std::string(s, strnlen(s, sizeof text.kb_string));
        }
    }
    int meta = 0;
    if (::ioctl(fd, KDGKBMETA, &meta) == 0) keymap.meta_escape = meta != K_METABIT;
    return keymap;
}

}  // namespace platform
