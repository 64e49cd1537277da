// Terminal input decoding: a pure function from the bytes a terminal sends
// (and how long ago the last of them came) to BIOS key pairs, mouse reports
// and the terminal's answers to the backend's queries. Terminals disagree on
// a few sequences (rxvt's Shift-F1 is xterm's F11), so the decoder takes the
// terminal family, found from TERM, and rows of the sequences this terminal
// is known to send (from its answers, a console's keymap, its terminfo entry).
// The terminal backend keeps undecided bytes (a lone Esc, half a sequence)
// and calls again when more arrive or the Esc wait is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keymap.h"
#include "platform/pc.h"

namespace platform {

enum class TermFamily { xterm, rxvt, linux_console };

// The family whose key sequences a terminal of this TERM sends. GNU screen
// and tmux send the xterm forms.
TermFamily term_family(std::string_view term);

// What a family is called where a user reads it ("xterm", "rxvt", "Linux console").
const char* family_name(TermFamily family);

// One mouse report: the cell (counted from 0) and what happened there.
struct MouseReport {
    int col = 0;
    int row = 0;
    int button = 3;  // 0 left, 1 middle, 2 right, 3 none
    bool motion = false;
    bool release = false;
};

// An answer of the terminal to one of the queries the backend sends at start:
// the primary device attributes (ESC [ c, answered ESC [ ? ... c), the
// secondary ones (ESC [ > c, answered ESC [ > type ; version ; ... c) and
// the version text (ESC [ > 0 q, answered ESC P > | text ESC \).
struct TerminalAnswer {
    enum Kind { primary_attributes, secondary_attributes, version_text };
    Kind kind = primary_attributes;
    int type = 0;      // secondary attributes: the terminal's type number
    int version = 0;   // and its version number
    std::string text;  // version text: its name and version, as it gives them
};

struct InputEvent {
    bool is_mouse = false;
    bool is_answer = false;
    KeyPair key;
    MouseReport mouse;
    TerminalAnswer answer;
};

struct Decoded {
    std::vector<InputEvent> events;
    std::size_t consumed = 0;  // bytes used; the rest waits for more input
    // When bytes are left: how long until they are decided anyway; -1 for half
    // an answer or report, which no key begins, so it waits for the rest.
    int wait_ms = -1;
};

// Decodes `bytes`; `ms_since_input` is the time since the last byte came.
// An Esc that may start a sequence waits `esc_delay_ms` for the rest.
// With `utf8`, characters are taken as UTF-8 and turned into code page 437.
// `rows` (from the terminal's identity, a console's keymap, the terminfo
// entry) come before the family's forms; the longest row that matches wins,
// and of rows with the same bytes the first.
Decoded decode_input(std::string_view bytes, int ms_since_input, int esc_delay_ms, TermFamily family,
                     bool utf8, const std::vector<KeyRow>* rows = nullptr);

// The driver's state after a report, and the event bits (mouse_moved,
// mouse_left_pressed, ...) the driver would raise for it. Positions are in
// driver units, 8 per cell, kept on the 80 x 25 screen. The buttons held are
// the driver's own record of presses and releases: a motion report that
// names a button only moves the pointer (urxvt names the last button pressed
// in every motion report, held or not).
MouseState apply_mouse(MouseState before, const MouseReport& report, std::uint16_t& event_bits);

// A key code (a character 1-255, or 0x200 + scan code) as a user would name
// the key: "F1", "Alt-H", "Shift-Tab", "a", "character 0x8A".
std::string key_name(int code);

// The Esc wait: ESCDELAY (milliseconds) when set and valid, else 25.
int esc_delay_from(const char* escdelay);

}  // namespace platform
