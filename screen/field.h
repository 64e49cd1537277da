// The field editor: a prompt and a one-line input field of fixed width.
#pragma once

#include "screen/screen.h"

constexpr int auto_exit = 0x01;
constexpr int required = 0x02;
constexpr int beep_on_open = 0x04;
constexpr int force_lower = 0x08;
constexpr int force_upper = 0x10;
constexpr int numeric_only = 0x20;
constexpr int show_value = 0x40;
constexpr int switch_num_lock = 0x80;

// Results: -1 Enter, Tab or a full field with auto_exit; 0 Esc; -2 a left
// click; 0x200 + scan code for another extended key. `value` (width + 1
// bytes at least) receives the text on every exit from editing.
int edit_field(int row, int column, const char* prompt, attr_word prompt_fore, attr_word back, int width,
               attr_word field_fore, char* value, int flags, int edit, int framed, int save_under);

// What a typed character (0x20-0x7E) becomes in a field with these flags:
// force_upper clears bit 0x20 of 0x41-0x7E, force_lower sets it.
unsigned char field_char(unsigned char ch, int flags);
