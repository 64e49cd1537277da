// Terminals named from their answers, and the rows of the keys they send
// unlike their family.
#include "platform/identity.h"

#include <cctype>

namespace platform {

namespace {

// Case-blind whole-string equality: "xterm" matches "XTerm", but "XTerms" does not, since both
// must end together.
bool same_name(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// "XTerm(379)", "kitty(0.26.5)": name and version in brackets; "tmux 3.3a",
// "Konsole 22.12.3": the version is the last word, when it starts with a digit.
TerminalIdentity from_version_text(const std::string& text) {
    TerminalIdentity id;
    const auto open = text.find('(');
    const auto space = text.rfind(' ');
    // The bracket form needs a name before '(' and ')' last: "XTerm(379)" has '(' at 5, so name
    // "XTerm" and version substr(6, 3) = "379". It is tried before the last-word form.
    if (open != std::string::npos && open > 0 && text.back() == ')') {
        id.name = text.substr(0, open);
        id.version = text.substr(open + 1, text.size() - open - 2);
    } else if (space != std::string::npos && space + 1 < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[space + 1]))) {
        id.name = text.substr(0, space);
        id.version = text.substr(space + 1);
    } else {
        // Text of neither form is all name, with an empty version.
        id.name = text;
    }
    static const struct {
        const char* name;
        KnownTerminal known;
    } names[] = {{"XTerm", KnownTerminal::xterm},     {"VTE", KnownTerminal::vte},
                 {"Konsole", KnownTerminal::konsole}, {"tmux", KnownTerminal::tmux},
                 {"PuTTY", KnownTerminal::putty}};
    // A name not in the table leaves the identity unknown but still named.
    for (const auto& n : names)
        if (same_name(id.name, n.name)) id.known = n.known;
    return id;
}

// 40900 as "4.9.0", 7006 as "0.70.6".
std::string dotted(int v) {
    // 40900 splits as 4, 900 % 100 = 9... that is 40900 / 100 % 100 = 9, and 40900 % 100 = 0,
    // giving "4.9.0".
    return std::to_string(v / 10000) + "." + std::to_string(v / 100 % 100) + "." + std::to_string(v % 100);
}

TerminalIdentity from_type(int type, int version) {
    // These two are checked first because types 0 and 1 are not in the table below.
    if (type == 0 && version == 136) return {KnownTerminal::putty, "PuTTY", ""};
    if ((type == 0 || type == 1) && version == 115) return {KnownTerminal::konsole, "Konsole", ""};
    static const struct {
        int type;
        KnownTerminal known;
        const char* name;
        bool dotted;
    } types[] = {
        {41, KnownTerminal::xterm, "XTerm", false},
        {65, KnownTerminal::vte, "VTE", true},
        {77, KnownTerminal::unknown, "mintty", true},
        {gnu_screen_type, KnownTerminal::gnu_screen, "GNU screen", true},
        {84, KnownTerminal::tmux, "tmux", false},
        {85, KnownTerminal::rxvt_unicode, "rxvt-unicode", false},
    };
    for (const auto& t : types) {
        if (t.type != type) continue;
        // A version of 0 gives no version; dotted types are split in threes of digits, the rest
        // shown as the plain number.
        const std::string v = version == 0 ? "" : t.dotted ? dotted(version) : std::to_string(version);
        return {t.known, t.name, v};
    }
    return {};
}

}  // namespace

// A second secondary answer overwrites type and version; the primary answer only sets its flag.
void take_answer(TerminalAnswers& answers, const TerminalAnswer& answer) {
    switch (answer.kind) {
    case TerminalAnswer::primary_attributes: answers.primary = true; break;
    case TerminalAnswer::secondary_attributes:
        answers.secondary = true;
        answers.type = answer.type;
        answers.version = answer.version;
        break;
    case TerminalAnswer::version_text: answers.version_text = answer.text; break;
    }
}

TerminalIdentity identify(const TerminalAnswers& answers) {
    // A version text, when given, decides the identity even if a type number also came.
    if (!answers.version_text.empty()) return from_version_text(answers.version_text);
    if (answers.secondary) return from_type(answers.type, answers.version);
    return {};
}

std::string identity_text(const TerminalAnswers& answers) {
    const TerminalIdentity id = identify(answers);
    if (!id.name.empty()) return id.version.empty() ? id.name : id.name + " " + id.version;
    if (!answers.secondary) return "";
    // A type the table does not hold still shows its numbers, as "type 1, version 4000".
    return "type " + std::to_string(answers.type) + ", version " + std::to_string(answers.version);
}

bool holds_lone_esc_with_mouse(const TerminalAnswers& answers) {
    // Below 50000 means before 5.0.0 in GNU screen's numbering.
    return answers.secondary && answers.type == gnu_screen_type && answers.version < 50000;
}

std::vector<KeyRow> identity_rows(KnownTerminal known, bool application_cursor) {
    std::vector<KeyRow> rows;
    // Every other terminal gets no rows.
    if (known != KnownTerminal::putty) return rows;
    static const char* const shifted[] = {"23", "24", "25", "26", "28", "29", "31", "32", "33", "34"};
    // 0x254 is 0x200 plus the Shift-F1 scan code, so ESC [ 23 ~ becomes Shift-F1 and ESC [ 34 ~
    // Shift-F10 (0x25D).
    for (int f = 0; f < 10; ++f) rows.push_back({std::string("\x1B[") + shifted[f] + "~", 0x254 + f});
    // Ctrl-Up, Ctrl-Down, Ctrl-Right, Ctrl-Left in the form the plain keys do not use.
    const std::string other_form = application_cursor ? "\x1B[" : "\x1BO";
    const int ctrl_arrows[] = {0x28D, 0x291, 0x274, 0x273};
    for (int i = 0; i < 4; ++i) rows.push_back({other_form + "ABCD"[i], ctrl_arrows[i]});
    return rows;
}

}  // namespace platform
