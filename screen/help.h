// The help viewer: gathers the topics of a help key from "help.dbb" through
// "help.ix" into a window of 17 lines, waits for a key, prints on F7.
//
// "help.ix" is a flat run of 28-byte records: topic_key (20 bytes, NUL
// padded), block_length (16-bit signed), block_offset (32-bit), 2 bytes
// nobody reads; numbers little-endian. A topic block in "help.dbb" is a
// 3-byte lead-in, the text, and a 6-byte trailer. The help compiler
// (tools/helpc.cpp) writes both.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen.h"

constexpr int help_lines = 17;
constexpr int help_line_width = 63;
constexpr int help_key_size = 20;
constexpr int help_record_size = 28;
constexpr int help_lead_in = 3;
constexpr int help_trailer = 6;

// Name of the file or device F7 output goes to (9 characters and a NUL).
extern char print_destination[10];

// One gathered window: 17 lines of 63 characters each, NUL-terminated, and
// the 0-based index of the line into which the last line feed led (0 when
// nothing was gathered): 17 after a 17th line that ends with a line feed,
// the window's bottom frame, never more. Text past the 63rd column or the
// 17th line is dropped.
struct HelpPage {
    char lines[help_lines][help_line_width + 1];
    int last_line;
};

// Lays the text of every index record whose topic_key begins with help_key
// into a window, in index order, from the bytes of "help.ix" and "help.dbb".
// Any bytes at all give a window: damaged records are skipped or cut short.
HelpPage gather_help(std::string_view index, std::string_view text, const char* help_key);

// The host file or device F7 output goes to now: DOSLPT1 or DOSLPT2 for the
// parallel ports, print_destination otherwise, which holds "prt.txt" when
// the settings choose no printer and is empty (nowhere) for the serial ports.
std::string printer_destination();

// Returns the key that closed the window (Enter, Esc, F7, Up, Down, PgUp,
// PgDn), the key pressed during a timed pause or 0, and 0 when a help file is missing.
int show_help(const char* help_key, int save_under, attr_word back, attr_word fore, int pause_seconds, int page,
              int page_count);
