// Code page 437 as Unicode and as curses line drawing, and attribute bytes
// as terminal colours.
#include "platform/glyphs.h"

#include <string_view>

namespace platform {

namespace {
// Code page 437 to Unicode; 0x00 is a blank, 0x20-0x7E are ASCII.
constexpr char32_t low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
// Entry 0 is code 0x7F, so ch - 0x7F indexes codes 0x7F to 0xFF, which makes 129 entries.
constexpr char32_t high[129] = {
    0x2302,  // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// 0xB0-0xDF by shape, as ACS letters: shades, lines, corners, tees, blocks.
constexpr std::string_view box_acs = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";
// 0x80-0xAF as the nearest ASCII letter.
constexpr std::string_view latin_ascii = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>";

// PC colour bits (blue 1, green 2, red 4) as an ANSI colour number (red 1, blue 4).
int ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }
}  // namespace

char32_t cp437_to_unicode(std::uint8_t ch) {
    if (ch < 0x20) return low[ch];
    if (ch < 0x7F) return ch;
    return high[ch - 0x7F];
}

// Only non-ASCII codes are searched, starting at 1, so 0 is never returned; the first matching
// code wins, and -1 means there is no match.
int unicode_to_cp437(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    for (int c = 1; c < 256; ++c) {
        if ((c < 0x20 || c >= 0x7F) && cp437_to_unicode(static_cast<std::uint8_t>(c)) == cp) return c;
    }
    return -1;
}

// This encodes as UTF-8 in one to three bytes; a value of 0x00E9, for example, becomes C3 A9
// (0xC0|3, then 0x80|0x29).
std::string cp437_utf8(std::uint8_t ch) {
    const char32_t c = cp437_to_unicode(ch);  // every glyph lies below 0x10000
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// When the result is flagged as line drawing, its char is a letter for the terminal's acsc table,
// which FrameWriter maps or else replaces with ASCII.
NarrowGlyph cp437_narrow(std::uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return {false, static_cast<char>(ch)};
    if (ch >= 0xB0 && ch <= 0xDF) return {true, box_acs[ch - 0xB0]};
    if (ch >= 0x80 && ch <= 0xAF) {
        // This one code overrides its latin_ascii entry with an acsc letter.
        if (ch == 0x9C) return {true, '}'};  // pound sign
        return {false, latin_ascii[ch - 0x80]};
    }
    // This covers the remaining control codes and codes 0xE0 to 0xFF; any code not listed shows as
    // '?'.
    switch (ch) {
    case 0x00: case 0xFF: return {false, ' '};
    case 0x10: case 0x1A: return {true, '+'};  // right arrow
    case 0x11: case 0x1B: return {true, ','};  // left arrow
    case 0x18: case 0x1E: return {true, '-'};  // up arrow
    case 0x19: case 0x1F: return {true, '.'};  // down arrow
    case 0x12: case 0x17: case 0x1D: return {false, '|'};
    case 0x07: case 0xF9: case 0xFA: return {true, '~'};  // bullet
    case 0xF8: return {true, 'f'};  // degree
    case 0xF1: return {true, 'g'};  // plus-minus
    case 0xF2: return {true, 'z'};  // greater or equal
    case 0xF3: return {true, 'y'};  // less or equal
    case 0xE3: return {true, '{'};  // pi
    case 0xFE: return {true, '0'};  // square
    case 0xF0: return {false, '='};
    case 0xF6: return {false, '/'};
    case 0xFD: return {false, '2'};
    case 0xE1: return {false, 'B'};
    default: return {false, '?'};
    }
}

// Only a non-empty no_color forces mono. 128 pairs is 16 foregrounds times 8 backgrounds, which is
// what colours16 produces, and 64 is 8 times 8.
ColourMode colour_mode(int colours, int pairs, const char* no_color) {
    if (no_color && *no_color) return ColourMode::mono;
    if (colours >= 16 && pairs >= 128) return ColourMode::colours16;
    if (colours >= 8 && pairs >= 64) return ColourMode::colours8;
    return ColourMode::mono;
}

// Bit 7 is blink, bits 4 to 6 the background, bit 3 bright, and bits 0 to 2 the foreground. For
// example, 0x1E in colours16 gives foreground ansi(6)+8 = 11 and background ansi(1) = 4.
CellStyle attribute_style(std::uint8_t attribute, ColourMode mode) {
    CellStyle s;
    s.blink = (attribute & 0x80) != 0;
    const int fore = attribute & 0x07;
    const int back = (attribute >> 4) & 0x07;
    const bool bright = (attribute & 0x08) != 0;
    switch (mode) {
    case ColourMode::colours16:
        s.fg = ansi(fore) + (bright ? 8 : 0);
        s.bg = ansi(back);
        break;
    case ColourMode::colours8:
        s.fg = ansi(fore);
        s.bg = ansi(back);
        // With only 8 colours, the bright bit is shown as bold.
        s.bold = bright;
        break;
    case ColourMode::mono:
        // The monochrome adapter: 0x70 reverse, foreground 1 underlined, black on black hidden.
        s.fg = 7;
        // In mono the colours are fixed, so cells differ only by bold, reverse, underline and
        // hidden.
        s.bg = 0;
        s.bold = bright;
        // Reverse is tested first: 0x70 is reverse, 0x00 is hidden, and 0x71 is underlined,
        // because its foreground is 1 and not 0.
        if (back == 7 && fore == 0) s.reverse = true;
        else if (fore == 0 && back == 0) s.hidden = true;
        else if (fore == 1) s.underline = true;
        break;
    }
    return s;
}

}  // namespace platform
