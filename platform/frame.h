// The bytes that bring a terminal from what it shows to what the text buffer
// holds. The writer remembers the terminal's cursor and attributes from one
// frame to the next, so a frame only carries the changed cells, the cursor
// moves between them and the attribute changes they need: nothing is reset
// at the end of a frame for the next one to undo. It writes nothing itself;
// the terminal backend sends what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/glyphs.h"

namespace platform {

// What the writer uses of a terminal, as terminfo strings ("" when the
// terminal lacks the capability).
struct TermCaps {
    std::string cup, hpa, cuf, cub;          // cursor addressing (cup is required)
    std::string home;                        // to the top left, shorter than cup there
    std::string sgr0, bold, blink, rev, smul;
    std::string setaf, setab;
    std::string ech;                         // erase characters, cursor unmoved
    bool bce = false;                        // erased cells take the current background
    bool am = true, xenl = true;             // wrap at the margin; the glitch that delays it
    std::string ich1, ich, smir, rmir;       // insert a character: how a non-delaying terminal fills its last cell
    std::string smacs, rmacs, acsc;          // line drawing where the locale has no Unicode
};

// The capabilities of the terminal ncurses has set up (cur_term).
TermCaps terminfo_caps();
// One string capability of that terminal, without its padding ("$<2>"),
// which only curses knows how to send; empty when the terminal has none.
std::string terminfo_string(const char* name);

// Adjacent "CSI ... m" sequences joined into one: "\x1B[31m\x1B[47m" becomes
// "\x1B[31;47m" ("\x1B[m" counts as "\x1B[0m"). Anything else stays as it is.
std::string merge_sgr(const std::string& bytes);

class FrameWriter {
public:
    FrameWriter(TermCaps caps, ColourMode mode, bool utf8);

    // The terminal has just been cleared with its default attributes by
    // someone else; where its cursor stands is not known.
    void cleared();
    // The terminal's size, for the bottom-right cell of a terminal that scrolls when it is written.
    void set_size(int height, int width);

    // The bytes that show the cells of `now` that differ from `shown` (every
    // cell when `all`), and `shown` updated to `now`.
    std::string update(const std::uint16_t* now, std::uint16_t* shown, bool all);
    // The bytes that put the cursor on (row, col), counted from 0; "" when it stands there.
    std::string move_to(int row, int col);
    // The bytes that put a hidden cursor where output from another program
    // does the least harm: the top left, where a line neither wraps nor
    // scrolls the screen. Whatever that output does, the next frame starts
    // with an absolute move.
    std::string park();
    // True while the terminal's attributes are not its defaults.
    bool attributes_set() const;

private:
    struct State {
        int fg = -1, bg = -1;  // -1: the terminal's default colour
        bool bold = false, blink = false, reverse = false, underline = false;
        bool operator==(const State&) const = default;
    };

    struct Span;

    State state_of(const CellStyle& s) const;
    State style_at(const std::uint16_t* now, int i) const;
    void draw_span(std::string& out, const std::uint16_t* now, const Span& span);
    bool can_insert() const;
    void draw_last_cell(std::string& out, const std::uint16_t* now, int row, int col);
    bool blank(std::uint16_t v) const;
    bool erasable(const State& s) const;
    void set_state(std::string& out, const State& s);
    void set_line_drawing(std::string& out, bool on);
    void put_glyph(std::string& out, std::uint16_t v);
    std::string cap(const std::string& format, int a) const;
    std::string cap(const std::string& format, int a, int b) const;

    TermCaps caps_;
    ColourMode mode_;
    bool utf8_;
    std::array<char, 128> acs_{};  // line-drawing letter to the terminal's character
    int lines_ = 25, cols_ = 80;

    bool state_known_ = false;
    State state_;
    int line_drawing_ = -1;  // -1 unknown, 0 off, 1 on
    int row_ = -1, col_ = -1;  // -1: unknown
    int undrawn_ = -1;         // a cell of this frame the terminal could not show, or -1
};

}  // namespace platform
