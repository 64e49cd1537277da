// Code page 437 glyphs and attribute colours.
#include <gtest/gtest.h>

#include <set>

#include "platform/glyphs.h"

using platform::CellStyle;
using platform::ColourMode;

// The glyph table covers the characters the screens use: control codes 0x10-0x19 drawn as arrows,
// single and double box frames, shading and blocks, and accented letters. Byte 0x00 shows as a
// space, the same glyph as 0x20, and 0xFF is a no-break space.
TEST(CodePage, GlyphsOfTheCharactersTheScreensUse) {
    struct Row {
        std::uint8_t ch;
        char32_t glyph;
    } rows[] = {
        {0x00, U' '}, {0x10, U'►'}, {0x11, U'◄'}, {0x12, U'↕'}, {0x18, U'↑'}, {0x19, U'↓'},
        {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x82, U'é'}, {0x9C, U'£'},
        {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xBB, U'╗'}, {0xBC, U'╝'}, {0xBE, U'╛'},
        {0xBF, U'┐'}, {0xC0, U'└'}, {0xC4, U'─'}, {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'},
        {0xD4, U'╘'}, {0xD5, U'╒'}, {0xB8, U'╕'}, {0xD9, U'┘'}, {0xDA, U'┌'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::cp437_to_unicode(r.ch), r.glyph) << std::hex << int(r.ch);
}

TEST(CodePage, GlyphsAsUtf8Bytes) {
    struct Row {
        std::uint8_t ch;
        const char* bytes;
    } rows[] = {{0x00, " "}, {0x41, "A"}, {0x82, "é"}, {0x9C, "£"}, {0xC4, "─"}, {0xFF, "\u00A0"}};
    // cp437_utf8 gives the glyph already encoded, so é compares equal to its two UTF-8 bytes and a
    // frame line to its three.
    for (const Row& r : rows) EXPECT_EQ(platform::cp437_utf8(r.ch), r.bytes) << std::hex << int(r.ch);
}

TEST(CodePage, EveryCharacterHasItsOwnGlyphAndComesBack) {
    std::set<char32_t> seen;
    // The loop starts at 1 because 0x00 shares the space glyph with 0x20. Including it would flag
    // a duplicate, and its round trip would give back 0x20.
    for (int c = 1; c < 256; ++c) {
        char32_t g = platform::cp437_to_unicode(static_cast<std::uint8_t>(c));
        // insert().second is false when the glyph is already in the set, so two bytes drawn alike
        // fail here.
        EXPECT_TRUE(seen.insert(g).second) << "glyph used twice, at " << std::hex << c;
        EXPECT_EQ(platform::unicode_to_cp437(g), c) << std::hex << c;
    }
    // A code point outside code page 437 gives -1, which is why the result is a signed int and not
    // a byte.
    EXPECT_EQ(platform::unicode_to_cp437(U'€'), -1);
}

// cp437_narrow gives one ASCII character, and line_drawing marks it as a curses alternate-charset
// letter: l, k, m and j are the corners, q the horizontal and x the vertical. Double frames fall
// back to the same single lines.
TEST(CodePage, NarrowFallbackDrawsFramesWithCursesLines) {
    // Every frame character of the four styles is a curses line.
    for (std::uint8_t ch : {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xD5, 0xB8,
                            0xD4, 0xBE}) {
        EXPECT_TRUE(platform::cp437_narrow(ch).line_drawing) << std::hex << int(ch);
    }
    // Where no line character fits, a plain look-alike stands in. For example, é becomes e, ↕
    // becomes |, and 0xEC, with no look-alike, becomes ?.
    struct Row {
        std::uint8_t ch;
        bool line;
        char c;
    } rows[] = {
        {0xC9, true, 'l'}, {0xBB, true, 'k'}, {0xC8, true, 'm'}, {0xBC, true, 'j'}, {0xCD, true, 'q'},
        {0xBA, true, 'x'}, {0xDB, true, '0'}, {0x10, true, '+'}, {0x11, true, ','}, {0x00, false, ' '},
        {0x41, false, 'A'}, {0x82, false, 'e'}, {0x12, false, '|'}, {0xEC, false, '?'},
    };
    for (const Row& r : rows) {
        auto g = platform::cp437_narrow(r.ch);
        EXPECT_EQ(g.line_drawing, r.line) << std::hex << int(r.ch);
        EXPECT_EQ(g.ch, r.c) << std::hex << int(r.ch);
    }
}

// The arguments are the terminal's colour count, its pair count and the NO_COLOR text. Sixteen
// colours with only 64 pairs falls back to eight. A negative count gives mono, and so does any
// non-empty NO_COLOR text; an empty one is ignored.
TEST(Colours, ModeFromTheTerminalAndNoColor) {
    EXPECT_EQ(platform::colour_mode(256, 65536, nullptr), ColourMode::colours16);
    EXPECT_EQ(platform::colour_mode(16, 256, nullptr), ColourMode::colours16);
    EXPECT_EQ(platform::colour_mode(8, 64, nullptr), ColourMode::colours8);
    EXPECT_EQ(platform::colour_mode(16, 64, nullptr), ColourMode::colours8);
    EXPECT_EQ(platform::colour_mode(-1, -1, nullptr), ColourMode::mono);
    EXPECT_EQ(platform::colour_mode(256, 65536, "1"), ColourMode::mono);
    EXPECT_EQ(platform::colour_mode(256, 65536, ""), ColourMode::colours16);
}

// The low nibble of the attribute is the foreground, bits 4-6 the background and bit 7 blink. For
// 0x4E the foreground 14 swaps red and blue (6 becomes 3), giving 8+3=11, and the background 4
// becomes 1. With eight colours, 0xCF gives foreground 15-8=7 with bold, and blink from bit 7.
TEST(Colours, AttributeBytePerMode) {
    struct Row {
        std::uint8_t attr;
        ColourMode mode;
        CellStyle style;  // fg, bg, bold, blink, reverse, underline, hidden
    } rows[] = {
        // Sixteen colours: bright foregrounds are colours 8-15; red and blue change places.
        {0x07, ColourMode::colours16, {7, 0, false, false, false, false, false}},
        {0x1F, ColourMode::colours16, {15, 4, false, false, false, false, false}},
        {0x4E, ColourMode::colours16, {11, 1, false, false, false, false, false}},
        {0x01, ColourMode::colours16, {4, 0, false, false, false, false, false}},
        {0x04, ColourMode::colours16, {1, 0, false, false, false, false, false}},
        {0x30, ColourMode::colours16, {0, 6, false, false, false, false, false}},
        {0x84, ColourMode::colours16, {1, 0, false, true, false, false, false}},
        {0x70, ColourMode::colours16, {0, 7, false, false, false, false, false}},
        // Eight colours: bold for a bright foreground.
        {0x1F, ColourMode::colours8, {7, 4, true, false, false, false, false}},
        {0x0E, ColourMode::colours8, {3, 0, true, false, false, false, false}},
        {0x21, ColourMode::colours8, {4, 2, false, false, false, false, false}},
        {0xCF, ColourMode::colours8, {7, 1, true, true, false, false, false}},
        // Monochrome: the adapter's normal, reverse, underline, bright, hidden and blink.
        {0x07, ColourMode::mono, {7, 0, false, false, false, false, false}},
        {0x70, ColourMode::mono, {7, 0, false, false, true, false, false}},
        {0x01, ColourMode::mono, {7, 0, false, false, false, true, false}},
        {0x0F, ColourMode::mono, {7, 0, true, false, false, false, false}},
        {0x00, ColourMode::mono, {7, 0, false, false, false, false, true}},
        {0x87, ColourMode::mono, {7, 0, false, true, false, false, false}},
    };
    // Each field is checked on its own, and the trace names the attribute and mode, so a failure
    // points at one row and one field.
    for (const Row& r : rows) {
        CellStyle s = platform::attribute_style(r.attr, r.mode);
        SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int(r.attr) << " mode " << int(r.mode));
        EXPECT_EQ(s.fg, r.style.fg);
        EXPECT_EQ(s.bg, r.style.bg);
        EXPECT_EQ(s.bold, r.style.bold);
        EXPECT_EQ(s.blink, r.style.blink);
        EXPECT_EQ(s.reverse, r.style.reverse);
        EXPECT_EQ(s.underline, r.style.underline);
        EXPECT_EQ(s.hidden, r.style.hidden);
    }
}
