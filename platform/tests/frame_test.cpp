// The frame writer, checked against a small emulation of the terminal
// sequences it may send: after any run of changes, in every colour mode and
// with or without the erase and relative-move capabilities, the emulated
// screen shows each cell as the text buffer holds it. Also the two facts the
// byte budget of a menu move rests on.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/glyphs.h"
#include "platform/pc.h"

using platform::ColourMode;
using platform::FrameWriter;
using platform::TermCaps;

namespace {

// xterm-256color's strings as terminfo gives them.
TermCaps xterm_caps() {
    TermCaps c;
    c.cup = "\x1B[%i%p1%d;%p2%dH";
    c.hpa = "\x1B[%i%p1%dG";
    c.cuf = "\x1B[%p1%dC";
    c.cub = "\x1B[%p1%dD";
    c.home = "\x1B[H";
    c.sgr0 = "\x1B(B\x1B[m";
    c.bold = "\x1B[1m";
    c.blink = "\x1B[5m";
    c.rev = "\x1B[7m";
    c.smul = "\x1B[4m";
    c.setaf = "\x1B[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.setab = "\x1B[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
    c.ech = "\x1B[%p1%dX";
    c.bce = true;
    c.smacs = "\x1B(0";
    c.rmacs = "\x1B(B";
    c.acsc = "++,,--..00``aaffggjjkkllmmnnooqqssttuuvvwwxx~~";
    return c;
}

// A terminal that can only place the cursor, set attributes and write.
TermCaps bare_caps() {
    TermCaps c = xterm_caps();
    c.hpa = c.cuf = c.cub = c.ech = c.home = "";
    c.bce = false;
    return c;
}

struct Look {
    char32_t ch = U' ';  // line drawing: 0x10000 + the letter
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
};

// The emulated terminal: 25 x 80, the cursor waits at the last column to
// wrap (xenl; without it, it wraps at once and the last cell scrolls the
// screen), erased cells take the current background (bce), characters can be
// inserted. Anything it does not know fails the test.
class Terminal {
public:
    explicit Terminal(bool xenl = true) : xenl_(xenl) {}

    void feed(const std::string& b) {
        for (std::size_t i = 0; i < b.size();) {
            const auto c = static_cast<unsigned char>(b[i]);
            if (c == 0x1B && i + 1 < b.size() && b[i + 1] == '(') {
                line_drawing_ = b.at(i + 2) == '0';
                i += 3;
            } else if (c == 0x1B && i + 1 < b.size() && b[i + 1] == '[') {
                std::size_t j = i + 2;
                while (j < b.size() && (std::isdigit(static_cast<unsigned char>(b[j])) || b[j] == ';')) ++j;
                csi(b.substr(i + 2, j - i - 2), b.at(j));
                i = j + 1;
            } else if (c < 0x20) {
                ADD_FAILURE() << "control byte " << int(c);
                ++i;
            } else {
                char32_t cp = c;
                int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                if (extra) cp = c & (extra == 2 ? 0x0F : 0x1F);
                for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(b.at(i + k)) & 0x3F);
                i += 1 + extra;
                put(line_drawing_ && cp < 0x80 ? 0x10000 + cp : cp);
            }
        }
    }
    const Look& at(int r, int c) const { return grid_[r * 80 + c]; }
    int row() const { return row_; }
    int col() const { return col_; }

private:
    void put(char32_t cp) {
        if (pending_) {
            ASSERT_LT(row_, 24) << "the screen would scroll";
            ++row_;
            col_ = 0;
            pending_ = false;
        }
        if (inserting_) insert(1);
        Look& l = grid_[row_ * 80 + col_];
        l = pen_;
        l.ch = cp;
        if (col_ < 79) {
            ++col_;
        } else if (xenl_) {
            pending_ = true;
        } else {
            ASSERT_LT(row_, 24) << "the screen scrolled";
            ++row_;
            col_ = 0;
        }
    }

    void insert(int n) {
        Look* line = &grid_[row_ * 80];
        for (int c = 79; c >= col_; --c) line[c] = c - n >= col_ ? line[c - n] : Look{U' ', -1, pen_.bg};
    }

    void csi(const std::string& params, char final) {
        std::vector<int> p;
        std::size_t at = 0;
        for (;;) {
            std::size_t semi = params.find(';', at);
            std::string one = params.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
            p.push_back(one.empty() ? 0 : std::stoi(one));
            if (semi == std::string::npos) break;
            at = semi + 1;
        }
        auto n = [&](std::size_t k) { return p.size() > k && p[k] > 0 ? p[k] : 1; };
        if (final != 'm' && final != 'X') pending_ = false;
        switch (final) {
        case 'H': row_ = n(0) - 1; col_ = n(1) - 1; break;
        case 'G': col_ = n(0) - 1; break;
        case 'C': col_ = std::min(79, col_ + n(0)); break;
        case 'D': col_ = std::max(0, col_ - n(0)); break;
        case 'X':
            ASSERT_FALSE(pending_) << "erase while waiting to wrap";
            for (int k = 0; k < n(0) && col_ + k < 80; ++k) grid_[row_ * 80 + col_ + k] = Look{U' ', -1, pen_.bg};
            break;
        case 'm': sgr(p); break;
        case '@': insert(n(0)); break;
        case 'h': case 'l':
            if (p[0] == 4) inserting_ = final == 'h';
            else ADD_FAILURE() << "CSI " << params << final;
            break;
        default: ADD_FAILURE() << "CSI " << params << final;
        }
    }

    void sgr(const std::vector<int>& p) {
        for (std::size_t k = 0; k < p.size(); ++k) {
            const int v = p[k];
            if (v == 0) pen_ = Look{};
            else if (v == 1) pen_.bold = true;
            else if (v == 4) pen_.underline = true;
            else if (v == 5) pen_.blink = true;
            else if (v == 7) pen_.reverse = true;
            else if (v >= 30 && v <= 37) pen_.fg = v - 30;
            else if (v >= 90 && v <= 97) pen_.fg = v - 90 + 8;
            else if (v >= 40 && v <= 47) pen_.bg = v - 40;
            else if (v == 39) pen_.fg = -1;
            else if (v == 49) pen_.bg = -1;
            else if ((v == 38 || v == 48) && k + 2 < p.size() && p[k + 1] == 5) {
                (v == 38 ? pen_.fg : pen_.bg) = p[k + 2];
                k += 2;
            } else ADD_FAILURE() << "SGR " << v;
        }
    }

    std::array<Look, 2000> grid_{};
    Look pen_;
    int row_ = 0, col_ = 0;
    bool pending_ = false;
    bool line_drawing_ = false;
    bool xenl_ = true;
    bool inserting_ = false;
};

// How a buffer cell ought to look.
Look expected(std::uint16_t v, ColourMode mode, bool utf8) {
    const platform::CellStyle s = platform::attribute_style(static_cast<std::uint8_t>(v >> 8), mode);
    Look l;
    if (mode != ColourMode::mono) {
        l.fg = s.fg;
        l.bg = s.bg;
    }
    l.bold = s.bold;
    l.blink = s.blink;
    l.reverse = s.reverse;
    l.underline = s.underline;
    const std::uint8_t ch = s.hidden ? 0x20 : v & 0xFF;
    if (utf8) {
        l.ch = platform::cp437_to_unicode(ch);
    } else {
        const platform::NarrowGlyph g = platform::cp437_narrow(ch);
        l.ch = g.line_drawing ? 0x10000 + static_cast<unsigned char>(g.ch) : static_cast<unsigned char>(g.ch);
    }
    return l;
}

// A blank shows its background, reverse and underline; its other attributes cannot be seen.
bool same_look(const Look& got, const Look& want) {
    if (got.ch != want.ch || got.bg != want.bg || got.reverse != want.reverse || got.underline != want.underline)
        return false;
    if (want.ch == U' ') return true;
    return got.fg == want.fg && got.bold == want.bold && got.blink == want.blink;
}

struct TerminalKind {
    const char* name;
    TermCaps caps;
    ColourMode mode;
    bool utf8;
};

class FrameLooks : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(FrameLooks, EveryCellAsTheBufferHoldsItAfterEachFrame) {
    const TerminalKind& setup = GetParam();
    FrameWriter writer(setup.caps, setup.mode, setup.utf8);
    Terminal term;
    writer.cleared();

    // Boxes, frames, highlights and texts: runs of one attribute, many of them blank.
    const std::uint8_t chars[] = {0x20, 0x00, 0x00, 0x20, 'A', 'x', 0xCD, 0xBA, 0xC9, 0x10, 0xDB};
    const std::uint8_t attrs[] = {0x07, 0x70, 0x1F, 0x4E, 0x00, 0x01, 0x87, 0x74, 0x30, 0x0F, 0x74, 0x30};
    std::vector<std::uint16_t> now(platform::screen_cells, 0x0720), shown(platform::screen_cells, 0);
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    for (int round = 0; round < 400; ++round) {
        int last_row = 0;
        for (int runs = 1 + pick(6); runs > 0; --runs) {
            const int row = pick(25), col = pick(80), length = 1 + pick(round % 50 == 0 ? 80 : 30);
            const std::uint16_t attr = static_cast<std::uint16_t>(attrs[pick(sizeof attrs)] << 8);
            const bool text = pick(2) == 0;
            for (int k = 0; k < length && col + k < 80; ++k)
                now[static_cast<std::size_t>(row * 80 + col + k)] =
                    attr | (text ? chars[pick(sizeof chars)] : chars[pick(2)]);
            last_row = row;
        }
        // A few cells a short way apart on one row, some of them in the last column.
        for (int row = pick(25), col = pick(8), k = pick(8); k > 0 && col < 80; --k, col += 1 + pick(6))
            now[static_cast<std::size_t>(row * 80 + (pick(4) == 0 ? 79 : col))] =
                static_cast<std::uint16_t>(attrs[pick(sizeof attrs)] << 8 | chars[pick(sizeof chars)]);
        term.feed(writer.update(now.data(), shown.data(), round == 0));
        const int cursor_row = pick(2) == 0 ? last_row : pick(25), cursor_col = pick(80);
        term.feed(writer.move_to(cursor_row, cursor_col));
        ASSERT_EQ(shown, now);
        ASSERT_EQ(term.row(), cursor_row);
        ASSERT_EQ(term.col(), cursor_col);
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                const std::uint16_t v = now[static_cast<std::size_t>(r * 80 + c)];
                ASSERT_TRUE(same_look(term.at(r, c), expected(v, setup.mode, setup.utf8)))
                    << "round " << round << ", row " << r << ", column " << c << ", cell 0x" << std::hex << v;
            }
        if (::testing::Test::HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, FrameLooks,
    ::testing::Values(TerminalKind{"SixteenColours", xterm_caps(), ColourMode::colours16, true},
                      TerminalKind{"EightColours", xterm_caps(), ColourMode::colours8, true},
                      TerminalKind{"Monochrome", xterm_caps(), ColourMode::mono, true},
                      TerminalKind{"OnlyCursorAddressing", bare_caps(), ColourMode::colours16, true},
                      TerminalKind{"LineDrawingWithoutUnicode", xterm_caps(), ColourMode::colours16, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeSgr, AdjacentSequencesBecomeOne) {
    struct Row {
        std::string in, out;
    } rows[] = {
        {"\x1B[31m\x1B[47m", "\x1B[31;47m"},
        {"\x1B(B\x1B[m\x1B[1m\x1B[97m", "\x1B(B\x1B[0;1;97m"},
        {"\x1B[38;5;100m\x1B[48;5;3m", "\x1B[38;5;100;48;5;3m"},
        {"\x1B[31mA\x1B[32m", "\x1B[31mA\x1B[32m"},
        {"\x1B[3;21H\x1B[1m", "\x1B[3;21H\x1B[1m"},
        {"\x1B[?25l\x1B[1m", "\x1B[?25l\x1B[1m"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::merge_sgr(r.in), r.out);
}

// The highlight bar of a menu moving down one item: two rows swap their
// attributes. Starting with the row in the attributes the terminal was left
// with, a move changes attributes once, and nothing is reset at its end.
TEST(FrameBytes, AMovingHighlightChangesAttributesOnce) {
    FrameWriter writer(xterm_caps(), ColourMode::colours16, true);
    writer.cleared();
    std::vector<std::uint16_t> now(platform::screen_cells, 0x1720), shown(platform::screen_cells, 0);
    const char* const items[] = {"         Colors", "         Printer", "     Default Account"};
    auto highlight = [&](int h) {
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 27; ++k)
                now[static_cast<std::size_t>((2 + i) * 80 + 20 + k)] = static_cast<std::uint16_t>(
                    (i == h ? 0x74 : 0x30) << 8 | (k < static_cast<int>(std::strlen(items[i])) ? items[i][k] : ' '));
    };
    highlight(0);
    writer.update(now.data(), shown.data(), true);
    highlight(1);
    writer.update(now.data(), shown.data(), false);
    EXPECT_TRUE(writer.attributes_set());

    highlight(2);
    const std::string move = writer.update(now.data(), shown.data(), false);
    std::size_t sgr = 0;
    for (std::size_t at = move.find("\x1B["); at != std::string::npos; at = move.find("\x1B[", at + 1)) {
        const std::size_t end = move.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && move[end] == 'm') ++sgr;
    }
    EXPECT_EQ(sgr, 1u) << move;
    EXPECT_EQ(move.find("\x1B(B"), std::string::npos) << move;
    EXPECT_TRUE(writer.update(now.data(), shown.data(), false).empty());
}

// A terminal without the delayed wrap scrolls as soon as its bottom-right
// cell is written; the writer puts that cell there by inserting the cell
// before it, in whichever way the terminal can, or leaves it to be drawn.
TEST(FrameLastCell, NoDelayedWrapInsertsOrLeavesItUndrawn) {
    TermCaps ich1 = bare_caps(), ich = bare_caps(), insert_mode = bare_caps(), none = bare_caps();
    ich1.ich1 = "\x1B[@";
    ich.ich = "\x1B[%p1%d@";
    insert_mode.smir = "\x1B[4h";
    insert_mode.rmir = "\x1B[4l";
    const struct {
        const char* name;
        TermCaps caps;
        bool drawn;
    } rows[] = {{"ich1", ich1, true}, {"ich", ich, true}, {"insert mode", insert_mode, true}, {"none", none, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TermCaps caps = row.caps;
        caps.xenl = false;
        FrameWriter writer(caps, ColourMode::colours16, true);
        writer.cleared();
        Terminal term(false);
        std::vector<std::uint16_t> now(platform::screen_cells, 0x1F20), shown(platform::screen_cells, 0);
        now[1997] = 0x1FCD;
        now[1998] = 0x4ECD;  // the cell before the last, in other colours
        now[1999] = 0x1FBC;
        term.feed(writer.update(now.data(), shown.data(), true));
        if (::testing::Test::HasFatalFailure()) return;
        for (int c : {77, 78, 79}) {
            const std::uint16_t v = row.drawn || c < 79 ? now[static_cast<std::size_t>(24 * 80 + c)] : 0;
            EXPECT_TRUE(v == 0 ? term.at(24, c).ch == U' ' : same_look(term.at(24, c), expected(v, ColourMode::colours16, true)))
                << "column " << c;
        }
        EXPECT_EQ(shown[1999] == now[1999], row.drawn);
        EXPECT_EQ(shown[1998], now[1998]);
        // Nothing more to send, and a terminal that cannot show the cell is not asked again.
        EXPECT_EQ(writer.update(now.data(), shown.data(), false), "");
    }
}

// Output of another program moves the cursor between frames: each frame
// starts with an absolute move, and a hidden cursor waits at the top left,
// never where the terminal waits to wrap.
TEST(FrameCursor, ParkedAtTheTopLeftAndEachFrameStartsAbsolute) {
    FrameWriter writer(xterm_caps(), ColourMode::colours16, true);
    writer.cleared();
    Terminal term;
    std::vector<std::uint16_t> now(platform::screen_cells, 0x1720), shown(platform::screen_cells, 0);
    term.feed(writer.update(now.data(), shown.data(), true));
    term.feed(writer.park());
    EXPECT_EQ(term.row(), 0);
    EXPECT_EQ(term.col(), 0);
    term.feed("HELLO");  // the cursor moves on, as after a stray write
    now[3] = 0x1741;
    term.feed(writer.update(now.data(), shown.data(), false));
    EXPECT_TRUE(same_look(term.at(0, 3), expected(0x1741, ColourMode::colours16, true)));
    EXPECT_EQ(term.row(), 0);
    EXPECT_EQ(term.col(), 4);
}

}  // namespace
