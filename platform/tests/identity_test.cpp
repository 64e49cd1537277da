// Terminals known by their answers to the identity queries, and the keys
// read differently once one is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/identity.h"
#include "platform/input.h"

using platform::KnownTerminal;
using platform::TermFamily;

namespace {

// The answers in `bytes`, as the backend takes them in.
platform::TerminalAnswers answers_of(const std::string& bytes) {
    platform::TerminalAnswers answers;
    auto d = platform::decode_input(bytes, 0, 25, TermFamily::xterm, true);
    EXPECT_EQ(d.consumed, bytes.size());
    for (const auto& e : d.events) {
        EXPECT_TRUE(e.is_answer);
        platform::take_answer(answers, e.answer);
    }
    return answers;
}

int code(const platform::KeyPair& k) { return k.ch != 0 ? k.ch : 0x200 | k.scan; }

std::vector<int> keys(const std::string& bytes, const std::vector<platform::KeyRow>& rows) {
    std::vector<int> out;
    auto d = platform::decode_input(bytes, 1000, 25, TermFamily::xterm, true, &rows);
    EXPECT_EQ(d.consumed, bytes.size());
    for (const auto& e : d.events) out.push_back(code(e.key));
    return out;
}

}  // namespace

// What each terminal answers (pterm 0.78, xterm 379, konsole 22.12, GNU screen
// 4.9.0 and tmux 3.3a as measured; VTE as its sources give it), and whom that names.
TEST(Identity, EachTerminalByItsAnswers) {
    struct Row {
        const char* terminal;
        std::string bytes;
        KnownTerminal known;
        std::string text;  // as keytest shows it
    };
    const std::vector<Row> rows = {
        {"PuTTY", "\x1B[>0;136;0c\x1B[?6c", KnownTerminal::putty, "PuTTY"},
        {"xterm", "\x1B[>41;379;0c\x1BP>|XTerm(379)\x1B\\\x1B[?64;1;2;6;9;15;16;17;18;21;22;28c", KnownTerminal::xterm,
         "XTerm 379"},
        {"xterm without the version text", "\x1B[>41;379;0c\x1B[?64;1;2c", KnownTerminal::xterm, "XTerm 379"},
        {"VTE", "\x1B[>65;7006;1c\x1BP>|VTE(7006)\x1B\\\x1B[?65;1;9c", KnownTerminal::vte, "VTE 7006"},
        {"VTE without the version text", "\x1B[>65;6800;1c\x1B[?65;1;9c", KnownTerminal::vte, "VTE 0.68.0"},
        {"konsole", "\x1B[>1;115;0c\x1BP>|Konsole 22.12.3\x1B\\\x1B[?62;1;4c", KnownTerminal::konsole,
         "Konsole 22.12.3"},
        {"older konsole", "\x1B[>0;115;0c\x1B[?62;1;4c", KnownTerminal::konsole, "Konsole"},
        {"GNU screen", "\x1B[>83;40900;0c\x1B[?1;2c", KnownTerminal::gnu_screen, "GNU screen 4.9.0"},
        {"tmux", "\x1B[>84;0;0c\x1BP>|tmux 3.3a\x1B\\\x1B[?1;2c", KnownTerminal::tmux, "tmux 3.3a"},
        {"rxvt-unicode", "\x1B[>85;95;0c\x1B[?1;2c", KnownTerminal::rxvt_unicode, "rxvt-unicode 95"},
        // Others answering type 0 are not PuTTY: the version tells them apart.
        {"type 0, another version", "\x1B[>0;10;1c\x1B[?61;6;7c", KnownTerminal::unknown, "type 0, version 10"},
        {"a version text naming someone else", "\x1B[>0;136;0c\x1BP>|WezTerm 20230712\x1B\\\x1B[?65c",
         KnownTerminal::unknown, "WezTerm 20230712"},
        {"the Linux console: only the primary answer", "\x1B[?6c", KnownTerminal::unknown, ""},
        {"no answer", "", KnownTerminal::unknown, ""},
    };
    for (const Row& r : rows) {
        const auto answers = answers_of(r.bytes);
        EXPECT_EQ(platform::identify(answers).known, r.known) << r.terminal;
        EXPECT_EQ(platform::identity_text(answers), r.text) << r.terminal;
        EXPECT_EQ(answers.primary, !r.bytes.empty()) << r.terminal;
    }
    // What the answers hold, taken in.
    const auto xterm = answers_of(rows[1].bytes);
    EXPECT_TRUE(xterm.secondary);
    EXPECT_EQ(xterm.type, 41);
    EXPECT_EQ(xterm.version, 379);
    EXPECT_EQ(xterm.version_text, "XTerm(379)");
    const auto putty = answers_of(rows[0].bytes);
    EXPECT_EQ(putty.type, 0);
    EXPECT_EQ(putty.version, 136);
    EXPECT_EQ(putty.version_text, "");
    EXPECT_FALSE(answers_of("\x1B[?6c").secondary);
}

TEST(Identity, GnuScreenBefore5HoldsALoneEscWithTheMouseOn) {
    using platform::holds_lone_esc_with_mouse;
    EXPECT_TRUE(holds_lone_esc_with_mouse(answers_of("\x1B[>83;40900;0c")));
    EXPECT_TRUE(holds_lone_esc_with_mouse(answers_of("\x1B[>83;40801;0c")));
    EXPECT_FALSE(holds_lone_esc_with_mouse(answers_of("\x1B[>83;50000;0c")));  // 5.0 lets it go after maptimeout
    EXPECT_FALSE(holds_lone_esc_with_mouse(answers_of("\x1B[>84;0;0c")));      // tmux
    EXPECT_FALSE(holds_lone_esc_with_mouse(answers_of("\x1B[?6c")));
    EXPECT_FALSE(holds_lone_esc_with_mouse(answers_of("")));
}

// PuTTY's Shift-F1..F10 are F11..F20, and Ctrl turns a cursor key into the other form.
TEST(Identity, PuttyKeys) {
    const auto putty = platform::identity_rows(KnownTerminal::putty, true);
    const std::vector<std::pair<std::string, int>> shifted = {
        {"\x1B[23~", 0x254}, {"\x1B[24~", 0x255}, {"\x1B[25~", 0x256}, {"\x1B[26~", 0x257}, {"\x1B[28~", 0x258},
        {"\x1B[29~", 0x259}, {"\x1B[31~", 0x25A}, {"\x1B[32~", 0x25B}, {"\x1B[33~", 0x25C}, {"\x1B[34~", 0x25D},
    };
    for (const auto& [bytes, key] : shifted) {
        EXPECT_EQ(keys(bytes, putty), std::vector<int>{key}) << bytes.substr(1);
        EXPECT_EQ(keys("\x1B" + bytes, putty), std::vector<int>{0x268 + (key - 0x254)}) << "Alt " << bytes.substr(1);
    }
    // In application mode the plain cursor keys are ESC O A..D, Ctrl gives ESC [ A..D.
    const std::vector<std::pair<std::string, int>> cursor = {
        {"\x1BOA", 0x248}, {"\x1BOB", 0x250}, {"\x1BOC", 0x24D}, {"\x1BOD", 0x24B},
        {"\x1B[A", 0x28D}, {"\x1B[B", 0x291}, {"\x1B[C", 0x274}, {"\x1B[D", 0x273},
    };
    for (const auto& [bytes, key] : cursor) EXPECT_EQ(keys(bytes, putty), std::vector<int>{key}) << bytes.substr(1);
    // Keys PuTTY sends as xterm does stay so.
    EXPECT_EQ(keys("\x1B[11~\x1B[21~\x1B[5~\x1B[Z", putty), (std::vector<int>{0x23B, 0x244, 0x249, 0x20F}));

    // Where the cursor keys stay in normal mode (an entry without keypad
    // transmit), ESC [ D is the plain key and ESC O D the one with Ctrl.
    const auto normal = platform::identity_rows(KnownTerminal::putty, false);
    EXPECT_EQ(keys("\x1B[D\x1BOD\x1BOA\x1B[23~", normal), (std::vector<int>{0x24B, 0x273, 0x28D, 0x254}));
    // Any other terminal: F11 and the xterm's Shift-F keys, as before.
    for (KnownTerminal other : {KnownTerminal::unknown, KnownTerminal::xterm, KnownTerminal::konsole,
                                KnownTerminal::vte, KnownTerminal::tmux, KnownTerminal::gnu_screen}) {
        const auto rows = platform::identity_rows(other, true);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(keys("\x1B[23~\x1B[25~\x1B[D", rows), (std::vector<int>{0x285, 0x254, 0x24B}));
    }
}
