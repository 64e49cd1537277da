// The pick-list menu: a framed list of one-line items chosen with cursor
// keys, first letters, function keys or a click.
#pragma once

#include "screen/screen.h"

// Result: the accepted item (1-based), 0 for Esc or a click on "[Esc]", or
// the code (0x200 or more) of a key the list hands back to the caller.
int pick_list(int top, int left, attr_word back, attr_word item_fore, int style, attr_word frame_fore,
              int shadow, const char* items, const char* title, attr_word marker_fore, int save_under,
              int page_marks);
