// The frame writer: changed cells to terminal bytes, with the terminal's
// cursor and attributes carried over from one frame to the next. Cursor
// moves take the shortest of the terminal's forms, or rewrite a few
// unchanged cells when that is shorter still; attributes change only where a
// cell needs it, and one "CSI ... m" carries all of a change; a run of
// blanks is erased in one sequence where erased cells take the current
// background (bce) and the run shows no reverse or underline.
#define NCURSES_WIDECHAR 1
#include "platform/frame.h"

#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc.h"

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#else
#include <curses.h>
#include <term.h>
#endif

namespace platform {

namespace {

bool flag_cap(const char* name) { return ::tigetflag(const_cast<char*>(name)) > 0; }

// Padding ("$<5>") is for curses' output routine; this writer sends plain bytes.
std::string without_padding(const char* s) {
    std::string out;
    for (; s != nullptr && *s; ++s) {
        if (s[0] == '$' && s[1] == '<' && std::strchr(s, '>')) {
            s = std::strchr(s, '>');
            continue;
        }
        out += *s;
    }
    return out;
}

// Where a terminal names no character for a line-drawing letter: ASCII, as curses does.
char ascii_line(char letter) {
    switch (letter) {
    case 'q': return '-';
    case 'x': return '|';
    case '+': case 'z': return '>';
    case ',': case 'y': return '<';
    case '-': return '^';
    case '.': return 'v';
    case '0': case 'a': case 'g': return '#';
    case '~': return 'o';
    case 'f': return '\'';
    case '{': return '*';
    case '}': return 'f';
    default: return '+';
    }
}

// Length of the "CSI params m" sequence at `at`, or 0 when there is none.
std::size_t sgr_length(const std::string& s, std::size_t at) {
    if (s.compare(at, 2, "\x1B[") != 0) return 0;
    std::size_t i = at + 2;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ';')) ++i;
    return i < s.size() && s[i] == 'm' ? i + 1 - at : 0;
}

}  // namespace

std::string terminfo_string(const char* name) {
    const char* s = ::tigetstr(const_cast<char*>(name));
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    return without_padding(s);
}

TermCaps terminfo_caps() {
    TermCaps c;
    const std::pair<std::string TermCaps::*, const char*> strings[] = {
        {&TermCaps::cup, "cup"},     {&TermCaps::hpa, "hpa"},     {&TermCaps::cuf, "cuf"},
        {&TermCaps::cub, "cub"},     {&TermCaps::home, "home"},   {&TermCaps::sgr0, "sgr0"},
        {&TermCaps::bold, "bold"},
        {&TermCaps::blink, "blink"}, {&TermCaps::rev, "rev"},     {&TermCaps::smul, "smul"},
        {&TermCaps::setaf, "setaf"}, {&TermCaps::setab, "setab"}, {&TermCaps::ech, "ech"},
        {&TermCaps::smacs, "smacs"}, {&TermCaps::rmacs, "rmacs"}, {&TermCaps::acsc, "acsc"},
        {&TermCaps::ich1, "ich1"},   {&TermCaps::ich, "ich"},     {&TermCaps::smir, "smir"},
        {&TermCaps::rmir, "rmir"},
    };
    for (const auto& [field, name] : strings) c.*field = terminfo_string(name);
    c.bce = flag_cap("bce");
    c.am = flag_cap("am");
    c.xenl = flag_cap("xenl");
    return c;
}

std::string merge_sgr(const std::string& bytes) {
    std::string out;
    std::string params;  // of the sequence being gathered
    bool gathering = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (std::size_t n = sgr_length(bytes, i)) {
            if (gathering) params += ';';
            else params.clear();
            params.append(n == 3 ? std::string_view("0") : std::string_view(bytes).substr(i + 2, n - 3));
            gathering = true;
            i += n;
            continue;
        }
        if (gathering) out += "\x1B[" + params + "m";
        gathering = false;
        out += bytes[i++];
    }
    if (gathering) out += "\x1B[" + params + "m";
    return out;
}

FrameWriter::FrameWriter(TermCaps caps, ColourMode mode, bool utf8)
    : caps_(std::move(caps)), mode_(mode), utf8_(utf8) {
    for (std::size_t i = 0; i + 1 < caps_.acsc.size(); i += 2) {
        const auto letter = static_cast<unsigned char>(caps_.acsc[i]);
        if (letter < acs_.size()) acs_[letter] = caps_.acsc[i + 1];
    }
}

void FrameWriter::cleared() {
    state_known_ = true;
    state_ = State{};
    line_drawing_ = 0;
    row_ = col_ = -1;
}

void FrameWriter::set_size(int height, int width) {
    lines_ = height;
    cols_ = width;
}

bool FrameWriter::attributes_set() const { return !state_known_ || !(state_ == State{}) || line_drawing_ != 0; }

FrameWriter::State FrameWriter::state_of(const CellStyle& s) const {
    State st;
    if (mode_ != ColourMode::mono) {
        st.fg = s.fg;
        st.bg = s.bg;
    }
    st.bold = s.bold;
    st.blink = s.blink;
    st.reverse = s.reverse;
    st.underline = s.underline;
    return st;
}

bool FrameWriter::blank(std::uint16_t v) const {
    const std::uint8_t ch = v & 0xFF;
    return ch == 0x00 || ch == 0x20 || attribute_style(static_cast<std::uint8_t>(v >> 8), mode_).hidden;
}

// An erased cell shows the background and nothing else: no reverse, no underline.
bool FrameWriter::erasable(const State& s) const {
    return caps_.bce && !caps_.ech.empty() && !s.reverse && !s.underline;
}

std::string FrameWriter::cap(const std::string& format, int a) const {
    if (format.empty()) return {};
    return without_padding(::tiparm(format.c_str(), a));
}

std::string FrameWriter::cap(const std::string& format, int a, int b) const {
    if (format.empty()) return {};
    return without_padding(::tiparm(format.c_str(), a, b));
}

void FrameWriter::set_state(std::string& out, const State& s) {
    if (state_known_ && s == state_) return;
    std::string sgr;
    const bool off = !state_known_ || (state_.bold && !s.bold) || (state_.blink && !s.blink) ||
                     (state_.reverse && !s.reverse) || (state_.underline && !s.underline);
    if (off) {
        // Only a reset turns attributes off; it may take the colours and the line drawing with it.
        sgr += caps_.sgr0;
        state_ = State{};
        if (!utf8_) line_drawing_ = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos ? 0 : -1;
    }
    if (s.bold && !state_.bold) sgr += caps_.bold;
    if (s.blink && !state_.blink) sgr += caps_.blink;
    if (s.reverse && !state_.reverse) sgr += caps_.rev;
    if (s.underline && !state_.underline) sgr += caps_.smul;
    if (s.fg >= 0 && s.fg != state_.fg) sgr += cap(caps_.setaf, s.fg);
    if (s.bg >= 0 && s.bg != state_.bg) sgr += cap(caps_.setab, s.bg);
    out += merge_sgr(sgr);
    state_ = s;
    state_known_ = true;
}

void FrameWriter::set_line_drawing(std::string& out, bool on) {
    if (line_drawing_ == (on ? 1 : 0)) return;
    out += on ? caps_.smacs : caps_.rmacs;
    line_drawing_ = on ? 1 : 0;
}

void FrameWriter::put_glyph(std::string& out, std::uint16_t v) {
    std::uint8_t ch = v & 0xFF;
    if (attribute_style(static_cast<std::uint8_t>(v >> 8), mode_).hidden) ch = ' ';
    if (utf8_) {
        out += cp437_utf8(ch);
        return;
    }
    const NarrowGlyph g = cp437_narrow(ch);
    const auto letter = static_cast<unsigned char>(g.ch);
    if (g.line_drawing && !caps_.smacs.empty() && letter < acs_.size() && acs_[letter] != 0) {
        set_line_drawing(out, true);
        out += acs_[letter];
        return;
    }
    set_line_drawing(out, false);
    out += g.line_drawing ? ascii_line(g.ch) : g.ch;
}

std::string FrameWriter::move_to(int row, int col) {
    if (row == row_ && col == col_) return {};
    std::string best = cap(caps_.cup, row, col);
    if (row == row_ && col_ >= 0) {
        for (const std::string& other : {cap(caps_.hpa, col), col > col_ ? cap(caps_.cuf, col - col_)
                                                                          : cap(caps_.cub, col_ - col)})
            if (!other.empty() && other.size() < best.size()) best = other;
    }
    row_ = row;
    col_ = col;
    return best;
}

// Cells first to last of a row, all of them changed.
struct FrameWriter::Span {
    int row, first, last;
};

std::string FrameWriter::park() {
    if (caps_.home.empty() || (row_ == 0 && col_ == 0)) return move_to(0, 0);
    row_ = col_ = 0;
    return caps_.home;
}

std::string FrameWriter::update(const std::uint16_t* now, std::uint16_t* shown, bool all) {
    // Another program may have written since the last frame: the first move is absolute.
    row_ = col_ = -1;
    undrawn_ = -1;
    std::vector<Span> spans;
    for (int r = 0; r < screen_rows; ++r) {
        for (int c = 0; c < screen_cols; ++c) {
            const int i = r * screen_cols + c;
            if (!all && now[i] == shown[i]) continue;
            if (!spans.empty() && spans.back().row == r && spans.back().last == c - 1) spans.back().last = c;
            else spans.push_back({r, c, c});
        }
    }
    // Top to bottom, except that a span whose first cell has the attributes the
    // terminal has now goes first: a highlight that moves costs one change, not two.
    std::string out;
    std::vector<bool> drawn(spans.size(), false);
    for (std::size_t left = spans.size(); left > 0; --left) {
        std::size_t pick = spans.size();
        for (std::size_t k = 0; k < spans.size(); ++k) {
            if (drawn[k]) continue;
            if (pick == spans.size()) pick = k;
            const Span& sp = spans[k];
            if (state_known_ && style_at(now, sp.row * screen_cols + sp.first) == state_) {
                pick = k;
                break;
            }
        }
        drawn[pick] = true;
        draw_span(out, now, spans[pick]);
    }
    for (const Span& sp : spans)
        for (int i = sp.row * screen_cols + sp.first; i <= sp.row * screen_cols + sp.last; ++i)
            if (i != undrawn_) shown[i] = now[i];
    return out;
}

bool FrameWriter::can_insert() const {
    return !caps_.ich1.empty() || !caps_.ich.empty() || (!caps_.smir.empty() && !caps_.rmir.empty());
}

// The last cell written one to the left, then the cell before it inserted in
// front of it, which pushes it into the last column without a wrap.
void FrameWriter::draw_last_cell(std::string& out, const std::uint16_t* now, int row, int col) {
    const int i = row * screen_cols + col;
    out += move_to(row, col - 1);
    set_state(out, style_at(now, i));
    put_glyph(out, now[i]);
    col_ = col;
    out += move_to(row, col - 1);
    set_state(out, style_at(now, i - 1));
    const bool insert_mode = caps_.ich1.empty() && caps_.ich.empty();
    out += !caps_.ich1.empty() ? caps_.ich1 : !caps_.ich.empty() ? cap(caps_.ich, 1) : caps_.smir;
    put_glyph(out, now[i - 1]);
    if (insert_mode) out += caps_.rmir;
    col_ = col;
}

FrameWriter::State FrameWriter::style_at(const std::uint16_t* now, int i) const {
    return state_of(attribute_style(static_cast<std::uint8_t>(now[i] >> 8), mode_));
}

void FrameWriter::draw_span(std::string& out, const std::uint16_t* now, const Span& span) {
    const int r = span.row;
    for (int c = span.first; c <= span.last;) {
        const int i = r * screen_cols + c;
        // A terminal that scrolls as soon as its last cell is written gets that cell by
        // insertion; one that cannot insert keeps it as it was, and it stays to be drawn.
        if (caps_.am && !caps_.xenl && r == lines_ - 1 && c == cols_ - 1) {
            if (c > 0 && can_insert()) draw_last_cell(out, now, r, c);
            else undrawn_ = i;
            ++c;
            continue;
        }
        const State s = style_at(now, i);

        // The way to (r, c): a jump, or the unchanged cells since the cursor rewritten when shorter.
        if (!(r == row_ && c == col_)) {
            const int from_row = row_, from_col = col_;
            const std::string jump = move_to(r, c);
            bool bridge = state_known_ && from_row == r && from_col >= 0 && from_col < c &&
                          static_cast<std::size_t>(c - from_col) <= jump.size() && line_drawing_ != 1;
            for (int k = from_col; bridge && k < c; ++k) {
                const std::uint8_t ch = now[r * screen_cols + k] & 0xFF;
                bridge = ch >= 0x20 && ch < 0x7F && style_at(now, r * screen_cols + k) == state_;
            }
            if (bridge) {
                for (int k = from_col; k < c; ++k) put_glyph(out, now[r * screen_cols + k]);
            } else {
                out += jump;
            }
        }

        if (blank(now[i]) && erasable(s)) {
            int n = 1;
            while (c + n <= span.last && blank(now[i + n]) && style_at(now, i + n) == s) ++n;
            const bool more = c + n <= span.last;
            const std::string erase = cap(caps_.ech, n);
            const std::string skip = more ? cap(caps_.cuf, n) : "";
            if ((!more || !skip.empty()) && erase.size() + skip.size() < static_cast<std::size_t>(n)) {
                set_state(out, s);
                out += erase;
                out += skip;
                if (more) col_ += n;
                c += n;
                continue;
            }
        }

        set_state(out, s);
        put_glyph(out, now[i]);
        // Past the last column the cursor waits to wrap, differently from terminal to terminal.
        if (++col_ >= cols_) row_ = col_ = -1;
        ++c;
    }
}

}  // namespace platform
