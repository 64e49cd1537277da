// The help viewer: gathers the topics of a help key from "help.dbb" through
// "help.ix" into a window of 17 lines, waits for a key, prints on F7.
#pragma once

#include "screen/screen.h"

// Name of the file or device F7 output goes to (9 characters and a NUL).
extern char print_destination[10];

// Returns the key that closed the window (Enter, Esc, F7, Up, Down, PgUp,
// PgDn), the key pressed during a timed pause or 0, and 0 when a help file is missing.
int show_help(const char* help_key, int save_under, attr_word back, attr_word fore, int pause_seconds, int page,
              int page_count);
