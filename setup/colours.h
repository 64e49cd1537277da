// The colour keys of the Colours screen and its drawing steps, open to tests.
#pragma once

#include "screen/screen.h"

// A function-key combination and the colour pair it stands for.
struct ColourKey {
    int code;
    attr_word back;
    attr_word fore;
};

// In legend order: F1-F9, Shift-F1-Shift-F9, Ctrl-F1-Ctrl-F7.
inline constexpr ColourKey colour_keys[] = {
    {0x23B, 0x4000, 0x0700},  // F1 red, light grey
    {0x23C, 0x1000, 0x0700},  // F2 blue, light grey
    {0x23D, 0x2000, 0x0700},  // F3 green, light grey
    {0x23E, 0x3000, 0x0700},  // F4 cyan, light grey
    {0x23F, 0x5000, 0x0700},  // F5 magenta, light grey
    {0x240, 0x6000, 0x0700},  // F6 brown, light grey
    {0x241, 0x7000, 0x0000},  // F7 light grey, black
    {0x242, 0x0000, 0x0700},  // F8 black, light grey
    {0x243, 0x1000, 0x0E00},  // F9 blue, yellow
    {0x254, 0x4000, 0x0000},  // Shift-F1 red, black
    {0x255, 0x1000, 0x0000},  // Shift-F2 blue, black
    {0x256, 0x2000, 0x0000},  // Shift-F3 green, black
    {0x257, 0x3000, 0x0000},  // Shift-F4 cyan, black
    {0x258, 0x5000, 0x0000},  // Shift-F5 magenta, black
    {0x259, 0x6000, 0x0000},  // Shift-F6 brown, black
    {0x25A, 0x6000, 0x0E00},  // Shift-F7 brown, yellow
    {0x25B, 0x1000, 0x0B00},  // Shift-F8 blue, light cyan
    {0x25C, 0x3000, 0x0100},  // Shift-F9 cyan, blue
    {0x25E, 0x4000, 0x0F00},  // Ctrl-F1 red, white
    {0x25F, 0x1000, 0x0F00},  // Ctrl-F2 blue, white
    {0x260, 0x2000, 0x0F00},  // Ctrl-F3 green, white
    {0x261, 0x3000, 0x0F00},  // Ctrl-F4 cyan, white
    {0x262, 0x5000, 0x0F00},  // Ctrl-F5 magenta, white
    {0x263, 0x6000, 0x0F00},  // Ctrl-F6 brown, white
    {0x264, 0x0000, 0x0F00},  // Ctrl-F7 black, white
};

// The colour key of a key code, or null.
const ColourKey* find_colour_key(int code);

// The colour key whose sample box (frame included) covers the cell, or 0.
int legend_key_at(int row, int column);

// Reads one key, or a click on a sample box as that box's key: Tab, Enter,
// Shift-Tab and Up come back as they are; a colour key gives its background
// word and sets `fore` to its foreground word; any other key gives -1 and
// leaves `fore` alone. Clicks elsewhere are let go.
int colour_key(attr_word& fore);

// The 25 sample boxes with their key labels, rows 14-24.
void draw_colour_legend();

// The MENUS, BOXES and HELP target boxes and titles in the record's colours.
void draw_target_samples();
