// The key strings of the terminfo entry in force, as decoder rows. The
// entry named by TERM tells what a terminal of that type sends for its
// function keys F1-F10, the cursor and editing keys, Shift-Tab and
// Backspace; the rows put that before the family's forms, so a SCO console's
// F1 (ESC [ M) or a Sun's (ESC [ 224 z) is F1. Keys with modifiers are not
// read: the entries number them differently in each family, so they keep
// coming from the family tables and the terminal's identity.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/keymap.h"

namespace platform {

// A terminfo key capability and the library key code of its key.
struct TerminfoKey {
    const char* name;
    int code;
};

// kf1-kf10, kcuu1, kcud1, kcub1, kcuf1, khome, kend, kich1, kdch1, kpp, knp, kcbt, kbs.
extern const std::vector<TerminfoKey> terminfo_keys;

// What the terminal sends for a key whose terminfo string is `s`: terminfo
// keeps a NUL as \200, since its strings end at a NUL.
std::string key_bytes(const char* s);

// Rows for what an entry's keys send (`sent`, in the order of terminfo_keys,
// "" for a key the entry lacks). One byte that is a control character or a
// printable one stays what it is, so an arrow that sends Ctrl-H is Backspace
// and an F-key that sends a letter that letter; DEL is the key whose string
// it is. A string two keys share is read as the family reads it when that is
// one of them, else as the first in the order above.
std::vector<KeyRow> terminfo_rows(const std::vector<std::string>& sent, TermFamily family);

// What the keys of the entry ncurses has set up (cur_term) send, in the order
// of terminfo_keys.
std::vector<std::string> read_terminfo_keys();

}  // namespace platform
