// Terminal input decoding: a pure function from the bytes a terminal sends
// (and how long ago the last of them came) to BIOS key pairs and mouse
// reports. Terminals disagree on a few sequences (rxvt's Shift-F1 is
// xterm's F11), so the decoder takes the terminal family, found from TERM.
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

// The terminal's answer to the secondary device attributes request
// (ESC [ > c): its type number and its version.
struct TerminalIdentity {
    int type = 0;
    int version = 0;
};

// GNU screen answers with type 83 ('S') and its version as 40900 for 4.9.0.
constexpr int gnu_screen_type = 83;

// GNU screen before 5.0 keeps a lone Esc while the program has mouse
// reporting on, until the next key comes (it waits for the rest of a mouse
// report, with no time limit), so there the mouse has to stay off.
bool holds_lone_esc_with_mouse(TerminalIdentity id);

struct InputEvent {
    bool is_mouse = false;
    bool is_identity = false;
    KeyPair key;
    MouseReport mouse;
    TerminalIdentity identity;
};

struct Decoded {
    std::vector<InputEvent> events;
    std::size_t consumed = 0;  // bytes used; the rest waits for more input
    int wait_ms = -1;          // when bytes are left: how long until they are decided anyway
};

// Decodes `bytes`; `ms_since_input` is the time since the last byte came.
// An Esc that may start a sequence waits `esc_delay_ms` for the rest.
// With `utf8`, characters are taken as UTF-8 and turned into code page 437.
// `console_rows`, from a Linux console's keymap, come before the family's forms.
Decoded decode_input(std::string_view bytes, int ms_since_input, int esc_delay_ms, TermFamily family,
                     bool utf8, const std::vector<KeyRow>* console_rows = nullptr);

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
