// Terminfo key strings as decoder rows: reading them through ncurses, and
// the pure rule that turns them into rows.
#include "platform/terminfo_keys.h"

#include <algorithm>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#else
#include <curses.h>
#include <term.h>
#endif

namespace platform {

const std::vector<TerminfoKey> terminfo_keys = {
    {"kf1", 0x23B},   {"kf2", 0x23C},   {"kf3", 0x23D},   {"kf4", 0x23E},   {"kf5", 0x23F},  {"kf6", 0x240},
    {"kf7", 0x241},   {"kf8", 0x242},   {"kf9", 0x243},   {"kf10", 0x244},  {"kcuu1", 0x248}, {"kcud1", 0x250},
    {"kcub1", 0x24B}, {"kcuf1", 0x24D}, {"khome", 0x247}, {"kend", 0x24F},  {"kich1", 0x252}, {"kdch1", 0x253},
    {"kpp", 0x249},   {"knp", 0x251},   {"kcbt", 0x20F},  {"kbs", 8},
};

namespace {

// One byte that is its own key whatever the entry says: a control character
// (C0 or C1) or a printable one. DEL and the upper half are not.
bool stays_itself(const std::string& s) {
    if (s.size() != 1) return false;
    const unsigned char b = static_cast<unsigned char>(s[0]);
    return b < 0x7F || (b >= 0x80 && b < 0xA0);
}

// The key the family tables make of `s` on their own, or 0.
int family_reading(const std::string& s, TermFamily family) {
    const Decoded d = decode_input(s, 1000, 0, family, false);
    if (d.events.size() != 1 || d.events[0].is_mouse || d.events[0].is_answer) return 0;
    const KeyPair k = d.events[0].key;
    return k.ch != 0 ? k.ch : 0x200 | k.scan;
}

}  // namespace

std::string key_bytes(const char* s) {
    std::string out = s;
    std::replace(out.begin(), out.end(), '\x80', '\0');
    return out;
}

std::vector<KeyRow> terminfo_rows(const std::vector<std::string>& sent, TermFamily family) {
    std::vector<KeyRow> rows;
    for (std::size_t i = 0; i < sent.size() && i < terminfo_keys.size(); ++i) {
        const std::string& s = sent[i];
        if (s.empty() || stays_itself(s)) continue;
        // The first key with this string makes its row, for every key that shares it.
        if (std::find(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(i), s) != sent.begin() + i) continue;
        std::vector<int> sharing;
        for (std::size_t j = i; j < sent.size() && j < terminfo_keys.size(); ++j)
            if (sent[j] == s) sharing.push_back(terminfo_keys[j].code);
        int code = sharing[0];
        if (sharing.size() > 1) {
            const int reading = family_reading(s, family);
            if (std::find(sharing.begin(), sharing.end(), reading) != sharing.end()) code = reading;
        }
        rows.push_back({s, code});
    }
    return rows;
}

std::vector<std::string> read_terminfo_keys() {
    std::vector<std::string> sent;
    for (const TerminfoKey& key : terminfo_keys) {
        const char* s = ::tigetstr(const_cast<char*>(key.name));
        sent.push_back(s != nullptr && s != reinterpret_cast<char*>(-1) ? key_bytes(s) : "");
    }
    return sent;
}

}  // namespace platform
