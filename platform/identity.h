// Who the terminal is, from its answers to three queries the backend sends at
// start: the secondary device attributes (ESC [ > c: a type number and a
// version), the version text (ESC [ > 0 q: name and version, which newer
// terminals give) and last the primary device attributes (ESC [ c), which
// nearly every terminal answers. Answers come in the order of the queries, so
// once the last is in, nothing else is coming. A few terminals are known by
// their answers because they need keys or modes of their own; the rest are
// only named, for keytest.
#pragma once

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/keymap.h"

namespace platform {

// The three queries, in the order they are sent.
constexpr char identity_queries[] = "\x1B[>c\x1B[>0q\x1B[c";

// What the terminal has answered so far.
struct TerminalAnswers {
    bool secondary = false;    // answered ESC [ > c with
    int type = 0;              //   its type number
    int version = 0;           //   and its version number
    std::string version_text;  // its answer to ESC [ > 0 q ("XTerm(379)", "tmux 3.3a")
    bool primary = false;      // answered ESC [ c: every answer is in
};

// Takes one answer in.
void take_answer(TerminalAnswers& answers, const TerminalAnswer& answer);

enum class KnownTerminal { unknown, putty, xterm, vte, konsole, gnu_screen, tmux, rxvt_unicode };

struct TerminalIdentity {
    KnownTerminal known = KnownTerminal::unknown;
    std::string name;     // "PuTTY", "XTerm", "GNU screen"; empty when the answers name nobody
    std::string version;  // as far as the answers tell: "379", "3.3a", "0.70.6"; may be empty
};

// Who answered so. The version text, where there is one, names the terminal;
// else the type number does. PuTTY answers type 0, version 136, and no version
// text; konsole, which also answered type 0 before it gave a version text,
// answers version 115.
TerminalIdentity identify(const TerminalAnswers& answers);

// "PuTTY", "XTerm 379", "GNU screen 4.9.0"; for a type no one is known by,
// "type 1, version 4000"; "" when there was no answer.
std::string identity_text(const TerminalAnswers& answers);

// GNU screen answers with type 83 and its version as 40900 for 4.9.0.
constexpr int gnu_screen_type = 83;

// GNU screen before 5.0 keeps a lone Esc while the program has mouse
// reporting on, until the next key comes (it waits for the rest of a mouse
// report, with no time limit), so there the mouse has to stay off.
bool holds_lone_esc_with_mouse(const TerminalAnswers& answers);

// Decoder rows for keys that this terminal sends unlike its family. PuTTY
// sends Shift-F1..F10 as F11..F20 (ESC [ 23 ~ .. ESC [ 34 ~), so its F11 and
// F12 are taken for Shift-F1 and Shift-F2, which the screens use; with Ctrl
// it sends a cursor key in the other form than the plain key: ESC [ A..D with
// the cursor keys in application mode (`application_cursor`, which keypad
// transmit sets in most entries), ESC O A..D without.
std::vector<KeyRow> identity_rows(KnownTerminal known, bool application_cursor);

}  // namespace platform
