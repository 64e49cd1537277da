// How a cell looks on a terminal: code page 437 characters as Unicode
// glyphs (or curses line drawing and ASCII where the locale is not UTF-8),
// and the attribute byte as colours for the terminal's colour mode.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The Unicode glyph of a code page 437 character; 0x00 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t ch);
// The code page 437 character of a glyph, or -1 when it has none.
int unicode_to_cp437(char32_t cp);
// The UTF-8 bytes of a code page 437 character's glyph.
std::string cp437_utf8(std::uint8_t ch);

// A character for a terminal without Unicode: a curses line-drawing
// character (the letter of its ACS_ name, as 'l' for ACS_ULCORNER) or ASCII.
struct NarrowGlyph {
    bool line_drawing = false;
    char ch = ' ';
};
NarrowGlyph cp437_narrow(std::uint8_t ch);

enum class ColourMode { colours16, colours8, mono };

// The colour mode for a terminal with `colours` colours and `pairs` colour
// pairs; NO_COLOR set and not empty asks for monochrome.
ColourMode colour_mode(int colours, int pairs, const char* no_color);

// An attribute byte as the terminal shows it. Colours are ANSI numbers
// (red and blue the other way round from the PC), 8-15 the bright ones.
struct CellStyle {
    int fg = 7;
    int bg = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool hidden = false;  // monochrome black on black: shown as blanks
};
CellStyle attribute_style(std::uint8_t attribute, ColourMode mode);

}  // namespace platform
