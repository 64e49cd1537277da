// The input decoder: bytes of each terminal family to key codes, the Esc
// wait, mouse reports and the driver state they lead to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/tests/console_keymaps.h"

using platform::decode_input;
using platform::TermFamily;

namespace {

// The library key code of a decoded key: its character, or 0x200 + scan code.
int code(const platform::KeyPair& k) { return k.ch != 0 ? k.ch : 0x200 | k.scan; }

using Rows = std::vector<platform::KeyRow>;

// Keys of `bytes` taken as a whole (no more input to come).
std::vector<int> keys(const std::string& bytes, TermFamily family = TermFamily::xterm, const Rows* rows = nullptr) {
    std::vector<int> out;
    auto d = decode_input(bytes, 1000, 25, family, true, rows);
    EXPECT_EQ(d.consumed, bytes.size()) << "bytes left over";
    for (auto& e : d.events)
        if (!e.is_mouse && !e.is_answer) out.push_back(code(e.key));
    return out;
}

struct Row {
    const char* name;
    std::string bytes;
    int expected;
};

// With `console`, the rows of a console's keymap.
void check(TermFamily family, const std::vector<Row>& rows, const Rows* console = nullptr) {
    for (const Row& r : rows) {
        EXPECT_EQ(keys(r.bytes, family, console), std::vector<int>{r.expected}) << r.name;
        // The same bytes arriving at once, before any Esc wait, give the same key.
        auto quick = decode_input(r.bytes, 0, 25, family, true, console);
        if (r.bytes != "\x1B") {
            ASSERT_EQ(quick.events.size(), 1u) << r.name;
            EXPECT_EQ(code(quick.events[0].key), r.expected) << r.name;
        }
    }
}

// The ten function keys of xterm with a modifier parameter (2 Shift, 3 Alt, 5 Ctrl).
std::vector<Row> xterm_function_keys() {
    static const char* plain[] = {"\x1BOP", "\x1BOQ", "\x1BOR", "\x1BOS", "\x1B[15~",
                                  "\x1B[17~", "\x1B[18~", "\x1B[19~", "\x1B[20~", "\x1B[21~"};
    static const char* with_mod[] = {"\x1B[1;%dP", "\x1B[1;%dQ", "\x1B[1;%dR", "\x1B[1;%dS", "\x1B[15;%d~",
                                     "\x1B[17;%d~", "\x1B[18;%d~", "\x1B[19;%d~", "\x1B[20;%d~", "\x1B[21;%d~"};
    std::vector<Row> rows;
    for (int f = 0; f < 10; ++f) {
        rows.push_back({"F", plain[f], 0x23B + f});
        char buf[32];
        std::snprintf(buf, sizeof buf, with_mod[f], 2);
        rows.push_back({"Shift-F", buf, 0x254 + f});
        std::snprintf(buf, sizeof buf, with_mod[f], 5);
        rows.push_back({"Ctrl-F", buf, 0x25E + f});
        std::snprintf(buf, sizeof buf, with_mod[f], 3);
        rows.push_back({"Alt-F", buf, 0x268 + f});
    }
    return rows;
}

// Keys every family sends alike.
const std::vector<Row> common_keys = {
    {"Esc", "\x1B", 27},          {"Enter", "\r", 13},          {"Tab", "\t", 9},
    {"Backspace DEL", "\x7F", 8}, {"Backspace BS", "\x08", 8},  {"Ctrl-C", "\x03", 3},
    {"letter", "a", 'a'},         {"ALT-H", "\x1Bh", 0x223},    {"ALT-X", "\x1Bx", 0x22D},
    {"Alt-Shift-H", "\x1BH", 0x223}, {"Alt-A", "\x1B" "a", 0x21E}, {"Alt-Q", "\x1Bq", 0x210},
    {"Alt-M", "\x1Bm", 0x232},    {"Alt-1", "\x1B" "1", 0x278}, {"Up", "\x1B[A", 0x248},
    {"Down", "\x1B[B", 0x250},    {"Right", "\x1B[C", 0x24D},   {"Left", "\x1B[D", 0x24B},
    {"PgUp", "\x1B[5~", 0x249},   {"PgDn", "\x1B[6~", 0x251},   {"Ins", "\x1B[2~", 0x252},
    {"Del", "\x1B[3~", 0x253},    {"Home 1~", "\x1B[1~", 0x247}, {"End 4~", "\x1B[4~", 0x24F},
    {"Shift-Tab", "\x1B[Z", 0x20F},
};

// Shift, Ctrl and Alt with each navigation key in xterm's form (tmux, VS Code,
// kitty and GNU screen pass these on as they are). Shift gives the plain code.
const std::vector<Row> xterm_modified_navigation = {
    {"Shift-Home", "\x1B[1;2H", 0x247},  {"Ctrl-Home", "\x1B[1;5H", 0x277},  {"Alt-Home", "\x1B[1;3H", 0x297},
    {"Shift-Up", "\x1B[1;2A", 0x248},    {"Ctrl-Up", "\x1B[1;5A", 0x28D},    {"Alt-Up", "\x1B[1;3A", 0x298},
    {"Shift-PgUp", "\x1B[5;2~", 0x249},  {"Ctrl-PgUp", "\x1B[5;5~", 0x284},  {"Alt-PgUp", "\x1B[5;3~", 0x299},
    {"Shift-Left", "\x1B[1;2D", 0x24B},  {"Ctrl-Left", "\x1B[1;5D", 0x273},  {"Alt-Left", "\x1B[1;3D", 0x29B},
    {"Shift-Right", "\x1B[1;2C", 0x24D}, {"Ctrl-Right", "\x1B[1;5C", 0x274}, {"Alt-Right", "\x1B[1;3C", 0x29D},
    {"Shift-End", "\x1B[1;2F", 0x24F},   {"Ctrl-End", "\x1B[1;5F", 0x275},   {"Alt-End", "\x1B[1;3F", 0x29F},
    {"Shift-Down", "\x1B[1;2B", 0x250},  {"Ctrl-Down", "\x1B[1;5B", 0x291},  {"Alt-Down", "\x1B[1;3B", 0x2A0},
    {"Shift-PgDn", "\x1B[6;2~", 0x251},  {"Ctrl-PgDn", "\x1B[6;5~", 0x276},  {"Alt-PgDn", "\x1B[6;3~", 0x2A1},
    {"Shift-Ins", "\x1B[2;2~", 0x252},   {"Ctrl-Ins", "\x1B[2;5~", 0x292},   {"Alt-Ins", "\x1B[2;3~", 0x2A2},
    {"Shift-Del", "\x1B[3;2~", 0x253},   {"Ctrl-Del", "\x1B[3;5~", 0x293},   {"Alt-Del", "\x1B[3;3~", 0x2A3},
};

}  // namespace

TEST(InputDecoder, XtermFamily) {
    check(TermFamily::xterm, common_keys);
    check(TermFamily::xterm, xterm_function_keys());
    check(TermFamily::xterm, {
        {"Up application", "\x1BOA", 0x248}, {"Down application", "\x1BOB", 0x250},
        {"Right application", "\x1BOC", 0x24D}, {"Left application", "\x1BOD", 0x24B},
        {"Home", "\x1B[H", 0x247}, {"End", "\x1B[F", 0x24F},
        {"Home application", "\x1BOH", 0x247}, {"End application", "\x1BOF", 0x24F},
        {"Ctrl-Right", "\x1B[1;5C", 0x274}, {"Ctrl-PgDn", "\x1B[6;5~", 0x276},
        {"F11", "\x1B[23~", 0x285}, {"F12", "\x1B[24~", 0x286},
        {"Alt-F1 as Esc prefix", "\x1B\x1BOP", 0x268}, {"Alt-F5 as Esc prefix", "\x1B\x1B[15~", 0x26C},
        {"Meta-F1 (9)", "\x1B[1;9P", 0x268}, {"old Shift-F1", "\x1BO2P", 0x254},
    });
    check(TermFamily::xterm, xterm_modified_navigation);
    // Keypad transmit mode (smkx): cursor keys in SS3 form, the keypad in application form.
    check(TermFamily::xterm, {
        {"keypad 0", "\x1BOp", '0'}, {"keypad 9", "\x1BOy", '9'}, {"keypad Enter", "\x1BOM", 13},
        {"keypad +", "\x1BOk", '+'}, {"keypad .", "\x1BOn", '.'},
    });
}

// st sends editing commands for the editing keys while keypad transmit is off
// (ESC [ P is its Delete, not F1); with it on, the xterm forms above.
TEST(InputDecoder, StKeypadLocalEditingKeys) {
    check(TermFamily::xterm, {
        {"Delete", "\x1B[P", 0x253},      {"Insert", "\x1B[4h", 0x252},     {"Shift-Insert", "\x1B[4l", 0x252},
        {"Ctrl-Insert", "\x1B[L", 0x292}, {"Shift-Delete", "\x1B[2K", 0x253}, {"Ctrl-End", "\x1B[J", 0x275},
        {"Shift-End", "\x1B[K", 0x24F},   {"Shift-Home", "\x1B[2J", 0x247}, {"Home", "\x1B[H", 0x247},
        {"End", "\x1B[4~", 0x24F},        {"Alt-Delete", "\x1B\x1B[P", 0x2A3},
        // Parameters still make ESC [ P a function key.
        {"Shift-F1", "\x1B[1;2P", 0x254}, {"Ctrl-F1", "\x1B[1;5P", 0x25E},
    });
}

TEST(InputDecoder, TmuxVsCodeAndKittyLegacy) {
    check(TermFamily::xterm, {
        // tmux-256color: what tmux sends for the keys named in its terminfo.
        {"tmux F1", "\x1BOP", 0x23B}, {"tmux Shift-F1", "\x1B[1;2P", 0x254},
        {"tmux Ctrl-F7", "\x1B[18;5~", 0x264}, {"tmux Alt-F1", "\x1B[1;3P", 0x268},
        {"tmux Home", "\x1B[1~", 0x247}, {"tmux End", "\x1B[4~", 0x24F},
        {"tmux PgDn", "\x1B[6~", 0x251}, {"tmux Shift-Tab", "\x1B[Z", 0x20F},
        // VS Code's terminal: xterm forms.
        {"VS Code Alt-F10", "\x1B[21;3~", 0x271}, {"VS Code Ctrl-F1", "\x1B[1;5P", 0x25E},
        {"VS Code Home", "\x1B[H", 0x247},
        // kitty's legacy forms, and its CSI u form for keys it reports that way.
        {"kitty F3", "\x1B[13~", 0x23D}, {"kitty Shift-F3", "\x1B[13;2~", 0x256},
        {"kitty Alt-h", "\x1B[104;3u", 0x223}, {"kitty Esc", "\x1B[27u", 27},
        {"kitty Enter", "\x1B[13u", 13}, {"kitty Backspace", "\x1B[127u", 8},
    });
    EXPECT_EQ(platform::term_family("tmux-256color"), TermFamily::xterm);
    EXPECT_EQ(platform::term_family("xterm-kitty"), TermFamily::xterm);
    EXPECT_EQ(platform::term_family("xterm-256color"), TermFamily::xterm);
}

TEST(InputDecoder, Rxvt) {
    ASSERT_EQ(platform::term_family("rxvt-unicode-256color"), TermFamily::rxvt);
    check(TermFamily::rxvt, common_keys);
    static const char* numbers[] = {"11", "12", "13", "14", "15", "17", "18", "19", "20", "21"};
    static const char* shifted[] = {"23", "24", "25", "26", "28", "29", "31", "32", "33", "34"};
    std::vector<Row> rows;
    for (int f = 0; f < 10; ++f) {
        rows.push_back({"F", std::string("\x1B[") + numbers[f] + "~", 0x23B + f});
        rows.push_back({"Shift-F", std::string("\x1B[") + shifted[f] + "~", 0x254 + f});
        rows.push_back({"Ctrl-F", std::string("\x1B[") + numbers[f] + "^", 0x25E + f});
        rows.push_back({"Alt-F", std::string("\x1B\x1B[") + numbers[f] + "~", 0x268 + f});
    }
    rows.push_back({"F11", "\x1B[23$", 0x287});  // rxvt's Shift-F11: only '$' tells it from Shift-F1
    check(TermFamily::rxvt, rows);
    // Navigation keys: '$' Shift, '^' Ctrl, Esc before the key for Alt; arrows
    // with Shift as ESC [ a-d and with Ctrl as ESC O a-d.
    check(TermFamily::rxvt, {
        {"Home", "\x1B[7~", 0x247},         {"Shift-Home", "\x1B[7$", 0x247},    {"Ctrl-Home", "\x1B[7^", 0x277},
        {"Alt-Home", "\x1B\x1B[7~", 0x297}, {"End", "\x1B[8~", 0x24F},          {"Shift-End", "\x1B[8$", 0x24F},
        {"Ctrl-End", "\x1B[8^", 0x275},     {"Alt-End", "\x1B\x1B[8~", 0x29F},   {"Shift-PgUp", "\x1B[5$", 0x249},
        {"Ctrl-PgUp", "\x1B[5^", 0x284},    {"Alt-PgUp", "\x1B\x1B[5~", 0x299},  {"Shift-PgDn", "\x1B[6$", 0x251},
        {"Ctrl-PgDn", "\x1B[6^", 0x276},    {"Alt-PgDn", "\x1B\x1B[6~", 0x2A1},  {"Shift-Ins", "\x1B[2$", 0x252},
        {"Ctrl-Ins", "\x1B[2^", 0x292},     {"Alt-Ins", "\x1B\x1B[2~", 0x2A2},   {"Shift-Del", "\x1B[3$", 0x253},
        {"Ctrl-Del", "\x1B[3^", 0x293},     {"Alt-Del", "\x1B\x1B[3~", 0x2A3},   {"Shift-Up", "\x1B[a", 0x248},
        {"Ctrl-Up", "\x1BOa", 0x28D},       {"Alt-Up", "\x1B\x1B[A", 0x298},     {"Shift-Down", "\x1B[b", 0x250},
        {"Ctrl-Down", "\x1BOb", 0x291},     {"Alt-Down", "\x1B\x1B[B", 0x2A0},   {"Shift-Right", "\x1B[c", 0x24D},
        {"Ctrl-Right", "\x1BOc", 0x274},    {"Alt-Right", "\x1B\x1B[C", 0x29D},  {"Shift-Left", "\x1B[d", 0x24B},
        {"Ctrl-Left", "\x1BOd", 0x273},     {"Alt-Left", "\x1B\x1B[D", 0x29B},
        // Keypad transmit: Alt with a cursor key in SS3 form, the keypad in application form.
        {"Alt-Up transmit", "\x1B\x1BOA", 0x298}, {"keypad 5", "\x1BOu", '5'},
    });
}

TEST(InputDecoder, GnuScreen) {
    ASSERT_EQ(platform::term_family("screen"), TermFamily::xterm);
    ASSERT_EQ(platform::term_family("screen.xterm-256color"), TermFamily::xterm);
    check(TermFamily::xterm, common_keys);
    check(TermFamily::xterm, {
        {"F1", "\x1BOP", 0x23B}, {"F4", "\x1BOS", 0x23E}, {"F5", "\x1B[15~", 0x23F}, {"F10", "\x1B[21~", 0x244},
        {"Home", "\x1B[1~", 0x247}, {"End", "\x1B[4~", 0x24F}, {"Up", "\x1BOA", 0x248},
        // Modified function keys come through from the outer terminal.
        {"Shift-F1", "\x1B[1;2P", 0x254}, {"Ctrl-F7", "\x1B[18;5~", 0x264}, {"Alt-F1", "\x1B[1;3P", 0x268},
        // Keypad local mode.
        {"Up local", "\x1B[A", 0x248}, {"Left local", "\x1B[D", 0x24B},
    });
    // Modified navigation keys come through from the outer terminal too.
    check(TermFamily::xterm, xterm_modified_navigation);
}

namespace {
// What comes of `pieces`, read one after the other with `ms` between them,
// the Esc wait over at the end: keys as their codes, answers as "A", the
// answer's kind and its text.
std::vector<std::string> events_of(const std::vector<std::string>& pieces, int ms) {
    std::vector<std::string> out;
    std::string pending;
    auto take = [&](int since) {
        auto d = decode_input(pending, since, 25, TermFamily::xterm, true);
        for (const auto& e : d.events) {
            if (e.is_answer) out.push_back("A" + std::to_string(e.answer.kind) + e.answer.text);
            else if (!e.is_mouse) out.push_back(std::to_string(code(e.key)));
        }
        pending.erase(0, d.consumed);
    };
    for (const std::string& piece : pieces) {
        pending += piece;
        take(0);
        take(ms);  // nothing more came for `ms`
    }
    take(1000);
    EXPECT_EQ(pending, "") << "left waiting";
    return out;
}

std::vector<std::string> pieces_of(const std::string& bytes, std::size_t size) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size(); at += size) out.push_back(bytes.substr(at, size));
    return out;
}
}  // namespace

// An answer as each query gets it; a version text may end with BEL, as some
// terminals end strings. (What real terminals answer: identity_test.cpp.)
TEST(InputDecoder, TerminalAnswers) {
    using platform::TerminalAnswer;
    auto d = decode_input("\x1B[>41;379;0c\x1BP>|foot(1.13.1)\x07\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c", 0, 25,
                          TermFamily::xterm, true);
    ASSERT_EQ(d.events.size(), 3u);
    for (const auto& e : d.events) EXPECT_TRUE(e.is_answer);
    EXPECT_EQ(d.events[0].answer.kind, TerminalAnswer::secondary_attributes);
    EXPECT_EQ(d.events[0].answer.type, 41);
    EXPECT_EQ(d.events[0].answer.version, 379);
    EXPECT_EQ(d.events[1].answer.kind, TerminalAnswer::version_text);
    EXPECT_EQ(d.events[1].answer.text, "foot(1.13.1)");
    EXPECT_EQ(d.events[2].answer.kind, TerminalAnswer::primary_attributes);
}

// Answers land anywhere among typed keys, and come in pieces over a slow
// line; none of their bytes may reach a screen as a key.
TEST(InputDecoder, AnswersNeverBecomeKeys) {
    using V = std::vector<std::string>;
    const std::string secondary = "\x1B[>41;379;0c", text = "\x1BP>|XTerm(379)\x1B\\", primary = "\x1B[?64;1;2c";
    const std::string all = secondary + text + primary;
    const V answers = {"A1", "A2XTerm(379)", "A0"};
    auto with = [](V before, const V& middle, const V& after) {
        before.insert(before.end(), middle.begin(), middle.end());
        before.insert(before.end(), after.begin(), after.end());
        return before;
    };
    for (std::size_t size : {1u, 2u, 3u, 5u, 100u}) {
        SCOPED_TRACE(testing::Message() << "pieces of " << size);
        EXPECT_EQ(events_of(pieces_of(all, size), 0), answers);
        // Typed before and after, and in the Esc wait of a lone Esc.
        EXPECT_EQ(events_of(pieces_of("a" + all + "\x1BOP", size), 0), with({"97"}, answers, {"571"}));
        EXPECT_EQ(events_of(pieces_of("\x1B" + all + "b", size), 0), with({"27"}, answers, {"98"}));
        EXPECT_EQ(events_of(pieces_of("\x1BO" + all, size), 0), with({"536"}, answers, {}));  // Alt-O
    }
    // Once an answer has shown what it is (its first three bytes), its rest may
    // come any time later.
    for (const std::string& one : {secondary, text, primary}) {
        for (std::size_t cut = 3; cut < one.size(); ++cut) {
            V got = events_of({one.substr(0, cut), one.substr(cut)}, 500);
            EXPECT_EQ(got.size(), 1u) << one.substr(1) << " cut at " << cut;
            if (!got.empty()) {
                EXPECT_EQ(got[0][0], 'A') << one.substr(1) << " cut at " << cut;
            }
        }
    }
    auto d = decode_input("\x1B[>0;13", 1000, 25, TermFamily::xterm, true);
    EXPECT_EQ(d.consumed, 0u);
    EXPECT_EQ(d.wait_ms, -1);
    // A version text that never ends stops at the next Esc, which begins a key.
    EXPECT_EQ(events_of({"\x1BP>|broken\x1BOP"}, 0), V{"571"});
    // ESC P not followed by the answer's > | is Alt-P.
    EXPECT_EQ(events_of({"\x1BPa"}, 0), (V{"537", "97"}));
}

TEST(InputDecoder, LinuxConsole) {
    ASSERT_EQ(platform::term_family("linux"), TermFamily::linux_console);
    check(TermFamily::linux_console, common_keys);
    // Where the keymap cannot be read (ssh from a console), the convention of the
    // keymaps distributions load: F1-F5 as ESC [ [ A-E and Shift-F1..F8 as
    // F13-F20; no sequences for Shift-F9/F10, Ctrl-Fn or Alt-Fn (Alt-Fn
    // switches consoles).
    check(TermFamily::linux_console, {
        {"F1", "\x1B[[A", 0x23B}, {"F2", "\x1B[[B", 0x23C}, {"F3", "\x1B[[C", 0x23D},
        {"F4", "\x1B[[D", 0x23E}, {"F5", "\x1B[[E", 0x23F}, {"F6", "\x1B[17~", 0x240},
        {"F10", "\x1B[21~", 0x244}, {"Shift-F1", "\x1B[25~", 0x254}, {"Shift-F2", "\x1B[26~", 0x255},
        {"Shift-F3", "\x1B[28~", 0x256}, {"Shift-F4", "\x1B[29~", 0x257}, {"Shift-F5", "\x1B[31~", 0x258},
        {"Shift-F8", "\x1B[34~", 0x25B}, {"Shift-Tab as Meta-Tab", "\x1B\t", 0x20F},
        {"Home", "\x1B[1~", 0x247}, {"End", "\x1B[4~", 0x24F},
    });
}

// On a console the keymap in force decides; the strings as measured with each keymap.
TEST(InputDecoder, LinuxConsoleKeymaps) {
    const auto builtin = platform::console_keys(console_keymaps::builtin()).rows;
    const auto distribution = platform::console_keys(console_keymaps::distribution()).rows;
    for (const Rows* rows : {&builtin, &distribution}) check(TermFamily::linux_console, common_keys, rows);
    check(TermFamily::linux_console, {
        {"F1", "[[A", 0x23B}, {"F7, also Ctrl-F7", "[18~", 0x241}, {"F10", "[21~", 0x244},
        {"Shift-F1, also F11", "[23~", 0x254}, {"Shift-F3", "[25~", 0x256},
        {"Shift-F4", "[26~", 0x257}, {"Shift-F5", "[28~", 0x258}, {"Shift-F6", "[29~", 0x259},
        {"Shift-F7", "[31~", 0x25A}, {"Shift-F8", "[32~", 0x25B}, {"Shift-F9", "[33~", 0x25C},
        {"Shift-F10", "[34~", 0x25D}, {"Home", "[1~", 0x247}, {"Alt-H", "h", 0x223},
    }, &builtin);
    check(TermFamily::linux_console, {
        {"F1", "[[A", 0x23B}, {"F11", "[23~", 0x285}, {"Shift-F1", "[25~", 0x254},
        {"Shift-F3", "[28~", 0x256}, {"Shift-F8", "[34~", 0x25B}, {"Shift-Tab", "	", 0x20F},
    }, &distribution);
    // Alt-Tab of the built-in keymap has no code: taken, and nothing comes of it.
    EXPECT_EQ(keys("	a", TermFamily::linux_console, &builtin), std::vector<int>{'a'});
    // A string that comes in pieces waits for the rest, then is one key.
    auto d = decode_input("[2", 0, 25, TermFamily::linux_console, true, &builtin);
    EXPECT_EQ(d.consumed, 0u);
    EXPECT_EQ(d.wait_ms, 25);
    EXPECT_EQ(keys("[2", TermFamily::linux_console, &builtin), (std::vector<int>{27, '[', '2'}));
}

TEST(InputDecoder, LoneEscWaitsForTheRestOfASequence) {
    auto d = decode_input("\x1B", 0, 25, TermFamily::xterm, true);
    EXPECT_TRUE(d.events.empty());
    EXPECT_EQ(d.consumed, 0u);
    EXPECT_EQ(d.wait_ms, 25);
    d = decode_input("\x1B", 10, 25, TermFamily::xterm, true);
    EXPECT_TRUE(d.events.empty());
    EXPECT_EQ(d.wait_ms, 15);
    EXPECT_EQ(keys("\x1B"), std::vector<int>{27});
    // ESCDELAY shortens or lengthens the wait.
    d = decode_input("\x1B", 10, 5, TermFamily::xterm, true);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(code(d.events[0].key), 27);
    EXPECT_TRUE(decode_input("\x1B", 100, 300, TermFamily::xterm, true).events.empty());

    // Half a sequence waits; when nothing more comes it is Esc and plain characters.
    d = decode_input("ab\x1B[1;", 0, 25, TermFamily::xterm, true);
    EXPECT_EQ(d.consumed, 2u);
    EXPECT_EQ(d.events.size(), 2u);
    EXPECT_EQ(keys("\x1B[1;"), (std::vector<int>{27, '[', '1', ';'}));
    EXPECT_EQ(keys("\x1BO"), std::vector<int>{0x218});  // Alt-O

    // Several keys in one read; Esc then a key that came later.
    EXPECT_EQ(keys("\x1BOPa\x1B[A\r"), (std::vector<int>{0x23B, 'a', 0x248, 13}));
    EXPECT_EQ(keys("\x1B\x1B"), (std::vector<int>{27, 27}));
}

TEST(InputDecoder, EscDelayFromTheEnvironment) {
    EXPECT_EQ(platform::esc_delay_from(nullptr), 25);
    EXPECT_EQ(platform::esc_delay_from(""), 25);
    EXPECT_EQ(platform::esc_delay_from("100"), 100);
    EXPECT_EQ(platform::esc_delay_from("0"), 0);
    EXPECT_EQ(platform::esc_delay_from("abc"), 25);
    EXPECT_EQ(platform::esc_delay_from("-5"), 25);
}

TEST(InputDecoder, Utf8CharactersBecomeCodePage437) {
    EXPECT_EQ(keys("\xC3\xA9"), std::vector<int>{0x82});       // é
    EXPECT_EQ(keys("\xE2\x94\x80"), std::vector<int>{0xC4});   // ─
    EXPECT_TRUE(keys("\xE2\x82\xAC").empty());                 // € has no place
    auto d = decode_input("\xC3", 0, 25, TermFamily::xterm, true);
    EXPECT_EQ(d.consumed, 0u);  // the rest may still come
    // Without UTF-8 the byte is the character.
    d = decode_input("\x82", 0, 25, TermFamily::xterm, false);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(code(d.events[0].key), 0x82);
}

TEST(InputDecoder, UnknownSequencesAreDropped) {
    EXPECT_TRUE(keys("\x1B[99~").empty());
    EXPECT_TRUE(keys("\x1B[?1;2c").empty());  // a device attributes answer
    EXPECT_EQ(keys("\x1B[99~a"), std::vector<int>{'a'});
}

namespace {
platform::MouseReport mouse_of(const std::string& bytes) {
    auto d = decode_input(bytes, 0, 25, TermFamily::xterm, true);
    EXPECT_EQ(d.consumed, bytes.size());
    EXPECT_EQ(d.events.size(), 1u);
    if (d.events.empty() || !d.events[0].is_mouse) return {};
    return d.events[0].mouse;
}
}  // namespace

TEST(InputDecoder, MouseReports) {
    struct MouseRow {
        const char* name;
        std::string bytes;
        int col, row, button;
        bool motion, release;
    };
    const std::vector<MouseRow> rows = {
        {"SGR left press", "\x1B[<0;20;5M", 19, 4, 0, false, false},
        {"SGR left release", "\x1B[<0;20;5m", 19, 4, 0, false, true},
        {"SGR right press", "\x1B[<2;1;1M", 0, 0, 2, false, false},
        {"SGR move, no button", "\x1B[<35;80;25M", 79, 24, 3, true, false},
        {"SGR drag with left", "\x1B[<32;3;4M", 2, 3, 0, true, false},
        {"SGR with Ctrl", "\x1B[<16;2;2M", 1, 1, 0, false, false},
        {"X10 left press", std::string("\x1B[M") + char(32) + char(32 + 20) + char(32 + 5), 19, 4, 0, false, false},
        {"X10 release", std::string("\x1B[M") + char(32 + 3) + char(33) + char(33), 0, 0, 3, false, true},
        {"X10 move", std::string("\x1B[M") + char(32 + 35) + char(34) + char(35), 1, 2, 3, true, false},
    };
    for (const MouseRow& r : rows) {
        auto m = mouse_of(r.bytes);
        EXPECT_EQ(m.col, r.col) << r.name;
        EXPECT_EQ(m.row, r.row) << r.name;
        EXPECT_EQ(m.button, r.button) << r.name;
        EXPECT_EQ(m.motion, r.motion) << r.name;
        EXPECT_EQ(m.release, r.release) << r.name;
    }
    EXPECT_TRUE(decode_input("\x1B[<64;1;1M", 0, 25, TermFamily::xterm, true).events.empty());  // wheel
    auto half = decode_input("\x1B[M !", 0, 25, TermFamily::xterm, true);
    EXPECT_EQ(half.consumed, 0u);
}

TEST(MouseDriver, ReportsBecomeDriverStateAndEvents) {
    using platform::MouseReport;
    using platform::MouseState;
    struct DriverRow {
        const char* name;
        MouseState before;
        MouseReport report;
        MouseState after;
        std::uint16_t bits;
    };
    const std::vector<DriverRow> rows = {
        {"left press", {0, 0, 0}, {19, 4, 0, false, false}, {1, 152, 32}, 2 | 1},
        {"left press in place", {0, 152, 32}, {19, 4, 0, false, false}, {1, 152, 32}, 2},
        {"left release", {1, 152, 32}, {19, 4, 0, false, true}, {0, 152, 32}, 4},
        {"right press", {0, 0, 0}, {0, 0, 2, false, false}, {2, 0, 0}, 8},
        {"right press with left held", {1, 0, 0}, {0, 0, 2, false, false}, {3, 0, 0}, 8},
        {"move", {1, 0, 0}, {1, 1, 3, true, false}, {0, 8, 8}, 1},
        {"drag with left held", {1, 0, 0}, {1, 1, 0, true, false}, {1, 8, 8}, 1},
        {"motion naming a button never pressed", {0, 0, 0}, {1, 1, 0, true, false}, {0, 8, 8}, 1},
        {"motion with no button after a lost release", {1, 0, 0}, {1, 1, 3, true, false}, {0, 8, 8}, 1},
        {"bottom right", {0, 0, 0}, {79, 24, 3, true, false}, {0, 632, 192}, 1},
        {"outside 80 x 25", {0, 0, 0}, {120, 40, 3, true, false}, {0, 632, 192}, 1},
        {"X10 release", {1, 0, 0}, {0, 0, 3, false, true}, {0, 0, 0}, 4},
    };
    for (const DriverRow& r : rows) {
        std::uint16_t bits = 0;
        MouseState s = platform::apply_mouse(r.before, r.report, bits);
        EXPECT_EQ(s.buttons, r.after.buttons) << r.name;
        EXPECT_EQ(s.x, r.after.x) << r.name;
        EXPECT_EQ(s.y, r.after.y) << r.name;
        EXPECT_EQ(bits, r.bits) << r.name;
    }
}

// What the driver holds after each report a real terminal sends. A left button
// held (1) after a motion report is a click in the cell the pointer reached.
TEST(MouseDriver, ButtonsHeldOverEachTerminalsReports) {
    auto x10 = [](int b, int col, int row) {
        return std::string("\x1B[M") + char(32 + b) + char(32 + col) + char(32 + row);
    };
    struct SequenceRow {
        const char* name;
        std::string bytes;
        std::vector<int> buttons;  // after each report; wheel reports make none
    };
    const std::vector<SequenceRow> rows = {
        {"xterm click, then moves", "\x1B[<0;10;5M\x1B[<0;10;5m\x1B[<35;11;5M\x1B[<35;12;5M", {1, 0, 0, 0}},
        {"xterm drag", "\x1B[<0;10;5M\x1B[<32;11;5M\x1B[<32;12;6M\x1B[<0;12;6m\x1B[<35;13;6M", {1, 1, 1, 0, 0}},
        {"xterm release without press", "\x1B[<0;10;5m\x1B[<35;11;5M", {0, 0}},
        {"xterm wheel between press and release", "\x1B[<0;10;5M\x1B[<64;10;5M\x1B[<65;10;5M\x1B[<0;10;5m", {1, 0}},
        {"xterm right drag", "\x1B[<2;10;5M\x1B[<34;11;5M\x1B[<2;11;5m", {2, 2, 0}},
        {"urxvt moves before any press", "\x1B[<31;15;8M\x1B[<31;16;8M", {0, 0}},
        // urxvt names the last button pressed in every later motion report.
        {"urxvt click, then moves", "\x1B[<0;20;8M\x1B[<0;20;8m\x1B[<32;23;8M\x1B[<32;24;8M", {1, 0, 0, 0}},
        {"urxvt drag", "\x1B[<0;25;8M\x1B[<32;34;10M\x1B[<0;34;10m\x1B[<32;40;10M", {1, 1, 0, 0}},
        {"urxvt right click, then moves", "\x1B[<2;40;10M\x1B[<2;40;10m\x1B[<34;48;8M", {2, 0, 0}},
        {"urxvt wheel, then moves", "\x1B[<64;40;10M\x1B[<32;41;10M", {0}},
        {"tmux click, then moves (SGR)", "\x1B[<0;5;5M\x1B[<0;5;5m\x1B[<35;6;5M", {1, 0, 0}},
        {"tmux click, then moves (X10)", x10(0, 5, 5) + x10(3, 5, 5) + x10(35, 6, 5), {1, 0, 0}},
        {"tmux drag (X10)", x10(0, 5, 5) + x10(32, 6, 5) + x10(3, 6, 5), {1, 1, 0}},
        {"X10 motion claiming a button never pressed", x10(32, 6, 5) + x10(32, 7, 5), {0, 0}},
        {"X10 wheel", x10(64, 6, 5) + x10(35, 7, 5), {0}},
    };
    for (const SequenceRow& r : rows) {
        auto d = decode_input(r.bytes, 0, 25, TermFamily::xterm, true);
        EXPECT_EQ(d.consumed, r.bytes.size()) << r.name;
        platform::MouseState state;
        std::vector<int> held;
        for (const auto& e : d.events) {
            if (!e.is_mouse) continue;
            std::uint16_t bits = 0;
            state = platform::apply_mouse(state, e.mouse, bits);
            held.push_back(state.buttons);
        }
        EXPECT_EQ(held, r.buttons) << r.name;
    }
}

TEST(KeyNames, EachKindOfKey) {
    const std::vector<std::pair<int, const char*>> rows = {
        {0x23B, "F1"},         {0x244, "F10"},         {0x285, "F11"},       {0x254, "Shift-F1"},
        {0x264, "Ctrl-F7"},    {0x268, "Alt-F1"},      {0x28C, "Alt-F12"},   {0x223, "Alt-H"},
        {0x22D, "Alt-X"},      {0x21E, "Alt-A"},       {0x210, "Alt-Q"},     {0x232, "Alt-M"},
        {0x278, "Alt-1"},      {0x281, "Alt-0"},       {0x248, "Up"},        {0x251, "PgDn"},
        {0x247, "Home"},       {0x24F, "End"},         {0x277, "Ctrl-Home"}, {0x275, "Ctrl-End"},
        {0x28D, "Ctrl-Up"},    {0x2A3, "Alt-Del"},     {0x252, "Ins"},       {0x20F, "Shift-Tab"},
        {0x20E, "Alt-Backspace"}, {0x203, "Ctrl-@"},   {0x2FF, "scan code 0xFF"},
        {0x01B, "Esc"},        {0x00D, "Enter"},       {0x009, "Tab"},       {0x008, "Backspace"},
        {0x020, "Space"},      {0x003, "Ctrl-C"},      {0x061, "a"},         {0x041, "A"},
        {0x07E, "~"},          {0x08A, "character 0x8A"}, {0x07F, "character 0x7F"}, {0x01C, "character 0x1C"},
    };
    for (const auto& [code, name] : rows) EXPECT_EQ(platform::key_name(code), name) << std::hex << code;
}
