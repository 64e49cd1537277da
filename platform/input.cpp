// The terminal input decoder. Sequences are parsed by their grammar (CSI
// parameters and final byte, SS3 and final byte) and the final byte and first
// parameter are then looked up, so every modifier form of a key is one row.
// Rows given by the caller (identity, console keymap, terminfo entry) are
// tried first, at every byte. Answers and mouse reports begin with bytes no
// key sends (ESC [ <, ESC [ >, ESC [ ?, ESC P >), so half of one waits for
// the rest however long it takes, and is never taken for keys.
#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/glyphs.h"
#include "platform/headless.h"

namespace platform {

namespace {

enum Mod { plain = 0, shift = 1, ctrl = 2, alt = 3 };

// Function keys F1-F12: scan codes plain, shifted, with Ctrl, with Alt.
std::uint8_t fkey_scan(int f, Mod mod) {
    static const std::uint8_t f11_12[4][2] = {{0x85, 0x86}, {0x87, 0x88}, {0x89, 0x8A}, {0x8B, 0x8C}};
    static const std::uint8_t base[4] = {0x3B, 0x54, 0x5E, 0x68};
    if (f >= 11) return f11_12[mod][f - 11];
    return static_cast<std::uint8_t>(base[mod] + f - 1);
}

enum Nav { home, up, pgup, left, right, end, down, pgdn, ins, del, nav_count };

std::uint8_t nav_scan(Nav key, Mod mod) {
    static const std::uint8_t table[4][nav_count] = {
        {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53},  // plain (Shift gives the same)
        {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53},
        {0x77, 0x8D, 0x84, 0x73, 0x74, 0x75, 0x91, 0x76, 0x92, 0x93},  // Ctrl
        {0x97, 0x98, 0x99, 0x9B, 0x9D, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3},  // Alt
    };
    return table[mod][key];
}

// The scan code of Alt with a letter or digit, 0 for other characters.
std::uint8_t alt_scan(unsigned char c) {
    static const std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const std::uint8_t starts[] = {0x10, 0x1E, 0x2C};
    c = static_cast<unsigned char>(std::tolower(c));
    for (int r = 0; r < 3; ++r) {
        auto at = rows[r].find(static_cast<char>(c));
        if (at != std::string_view::npos) return static_cast<std::uint8_t>(starts[r] + at);
    }
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + c - '1');
    if (c == '0') return 0x81;
    if (c == '-') return 0x82;
    if (c == '=') return 0x83;
    return 0;
}

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
Mod xterm_mod(int param) {
    if (param < 2) return plain;
    int bits = param - 1;
    if (bits & (2 | 8)) return alt;
    if (bits & 4) return ctrl;
    if (bits & 1) return shift;
    return plain;
}

KeyPair ext(std::uint8_t scan) { return {0, scan}; }

// A character key with the scan code the library looks at.
KeyPair char_key(unsigned char c) { return key_pair(c); }

InputEvent key_event(KeyPair k) {
    InputEvent e;
    e.key = k;
    return e;
}

// What a CSI number + final byte means; `mod` from the parameter or the final.
bool tilde_key(int n, Mod mod, TermFamily family, KeyPair& out) {
    switch (n) {
    case 1: case 7: out = ext(nav_scan(home, mod)); return true;
    case 2: out = ext(nav_scan(ins, mod)); return true;
    case 3: out = ext(nav_scan(del, mod)); return true;
    case 4: case 8: out = ext(nav_scan(end, mod)); return true;
    case 5: out = ext(nav_scan(pgup, mod)); return true;
    case 6: out = ext(nav_scan(pgdn, mod)); return true;
    default: break;
    }
    // F1-F5 are 11-15, F6-F10 17-21, then 23, 24 and the shifted keys 25-34 with gaps.
    static const int numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    const int* hit = std::find(std::begin(numbers), std::end(numbers), n);
    if (hit == std::end(numbers)) return false;
    int f = static_cast<int>(hit - numbers) + 1;  // 1..20
    if (f > 10 && family == TermFamily::rxvt) {
        // rxvt's F11-F20 are Shift-F1..F10; its own F11 and F12 come with '$'.
        f -= 10;
        if (mod == plain) mod = shift;
    } else if (f > 12) {
        // F13-F20 of the VT220 layout are Shift-F1..F8.
        f -= 12;
        if (mod == plain) mod = shift;
    }
    out = ext(fkey_scan(f, mod));
    return true;
}

struct Parse {
    enum Status { done, incomplete, unknown } status = unknown;
    std::size_t length = 0;
    bool has_event = false;
    bool held = false;  // incomplete, and not decided when the Esc wait is over
    InputEvent event;
};

Parse found(std::size_t length, KeyPair k) {
    Parse p;
    p.status = Parse::done;
    p.length = length;
    p.has_event = true;
    p.event = key_event(k);
    return p;
}

Parse ignored(std::size_t length) {
    Parse p;
    p.status = Parse::done;
    p.length = length;
    return p;
}

Parse need_more() {
    Parse p;
    p.status = Parse::incomplete;
    return p;
}

// Half an answer or report: it waits for the rest past the Esc wait.
Parse held_back() {
    Parse p = need_more();
    p.held = true;
    return p;
}

Parse answer(std::size_t length, TerminalAnswer a) {
    Parse p = ignored(length);
    p.has_event = true;
    p.event.is_answer = true;
    p.event.answer = std::move(a);
    return p;
}

constexpr std::size_t max_sequence = 32;
constexpr std::size_t max_report = 128;  // xterm's answer to ESC [ c lists a dozen numbers
constexpr std::size_t max_version_text = 256;

// How many bytes at the start of `s` show an answer or a mouse report: 3 for
// ESC [ <, ESC [ >, ESC [ ? and ESC P >, else 0.
std::size_t report_prefix(std::string_view s) {
    if (s.size() < 3 || s[0] != '\x1B') return 0;
    if (s[1] == '[' && (s[2] == '<' || s[2] == '>' || s[2] == '?')) return 3;
    if (s[1] == 'P' && s[2] == '>') return 3;
    return 0;
}

// SGR mouse report: CSI < b ; x ; y M (press, motion) or m (release).
Parse sgr_mouse(const std::vector<int>& params, char final, std::size_t length) {
    if (params.size() < 3) return ignored(length);
    int b = params[0];
    if (b & 64) return ignored(length);  // wheel
    Parse p = ignored(length);
    p.has_event = true;
    p.event.is_mouse = true;
    MouseReport& m = p.event.mouse;
    m.button = b & 3;
    m.release = final == 'm';
    // urxvt reports plain movement before the first press as 31 (no button, all modifiers, no motion bit).
    m.motion = (b & 32) != 0 || (m.button == 3 && !m.release);
    m.col = std::max(params[1], 1) - 1;
    m.row = std::max(params[2], 1) - 1;
    return p;
}

// ESC [ ... at `s` (which starts with ESC).
Parse parse_csi(std::string_view s, TermFamily family) {
    std::size_t i = 2;
    if (i >= s.size()) return need_more();
    if (s[i] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (i + 1 >= s.size()) return need_more();
        char c = s[i + 1];
        if (c >= 'A' && c <= 'E') return found(i + 2, ext(fkey_scan(c - 'A' + 1, plain)));
        return ignored(i + 2);
    }
    if (s[i] == 'M') {  // X10 mouse: ESC [ M b x y, each plus 32
        if (s.size() < 6) return need_more();
        int b = static_cast<unsigned char>(s[3]) - 32;
        int x = static_cast<unsigned char>(s[4]) - 32;
        int y = static_cast<unsigned char>(s[5]) - 32;
        if (b < 0 || x < 1 || y < 1 || (b & 64)) return ignored(6);
        Parse p = ignored(6);
        p.has_event = true;
        p.event.is_mouse = true;
        p.event.mouse.button = b & 3;
        p.event.mouse.release = (b & 3) == 3 && !(b & 32);
        p.event.mouse.motion = (b & 32) != 0;
        p.event.mouse.col = x - 1;
        p.event.mouse.row = y - 1;
        return p;
    }
    char marker = 0;  // '<' for SGR mouse; '?', '>', '=' begin answers to queries
    if (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=') marker = s[i++];
    std::vector<int> params;
    int value = 0;
    bool have_value = false;
    for (;; ++i) {
        if (i >= (marker ? max_report : max_sequence)) return ignored(i);  // no sane sequence is this long
        if (i >= s.size()) return report_prefix(s) ? held_back() : need_more();
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x1B) return ignored(i);  // cut short: the Esc begins what comes next
        if (std::isdigit(c)) {
            value = std::min(value * 10 + (c - '0'), 100000);
            have_value = true;
        } else if (c == ';' || c == ':') {
            params.push_back(have_value ? value : 0);
            value = 0;
            have_value = false;
        } else {
            break;
        }
    }
    params.push_back(have_value ? value : 0);
    const char final = s[i];
    const std::size_t length = i + 1;
    const int first = params[0];
    const int second = params.size() > 1 ? params[1] : 0;
    if (marker == '<' && (final == 'M' || final == 'm')) return sgr_mouse(params, final, length);
    if (marker == '>' && final == 'c') {  // who the terminal is: type ; version ; ...
        TerminalAnswer a;
        a.kind = TerminalAnswer::secondary_attributes;
        a.type = first;
        a.version = second;
        return answer(length, std::move(a));
    }
    if (marker == '?' && final == 'c') return answer(length, TerminalAnswer{});  // what it can do
    if (marker != 0) return ignored(length);
    KeyPair k;
    switch (final) {
    case '~': if (tilde_key(first, xterm_mod(second), family, k)) return found(length, k); break;
    case '$':  // rxvt Shift; its F11 and F12 keys are the ones that show it
        if (family == TermFamily::rxvt && (first == 23 || first == 24)) return found(length, ext(fkey_scan(first - 12, shift)));
        if (tilde_key(first, shift, family, k)) return found(length, k);
        break;
    case '^': if (tilde_key(first, ctrl, family, k)) return found(length, k); break;   // rxvt Ctrl
    case '@': if (tilde_key(first, ctrl, family, k)) return found(length, k); break;   // rxvt Ctrl-Shift
    case 'A': return found(length, ext(nav_scan(up, xterm_mod(second))));
    case 'B': return found(length, ext(nav_scan(down, xterm_mod(second))));
    case 'C': return found(length, ext(nav_scan(right, xterm_mod(second))));
    case 'D': return found(length, ext(nav_scan(left, xterm_mod(second))));
    case 'H': return found(length, ext(nav_scan(home, xterm_mod(second))));
    case 'F': return found(length, ext(nav_scan(end, xterm_mod(second))));
    // st in keypad-local mode sends editing commands for the editing keys:
    // Delete ESC [ P, Insert ESC [ 4 h, and with Shift or Ctrl the ones below.
    // Its Ctrl-Delete (ESC [ M) cannot be told from a mouse report.
    case 'P':
        if (params.size() == 1 && first == 0) return found(length, ext(nav_scan(del, plain)));
        [[fallthrough]];
    case 'Q': case 'R': case 'S':
        return found(length, ext(fkey_scan(final - 'P' + 1, xterm_mod(second))));
    case 'h': case 'l': if (first == 4) return found(length, ext(nav_scan(ins, plain))); break;  // l: Shift-Insert
    case 'L': if (first == 0) return found(length, ext(nav_scan(ins, ctrl))); break;
    case 'J':  // Ctrl-End; 2: Shift-Home
        if (first == 0) return found(length, ext(nav_scan(end, ctrl)));
        if (first == 2) return found(length, ext(nav_scan(home, shift)));
        break;
    case 'K':  // Shift-End; 2: Shift-Delete
        if (first == 0) return found(length, ext(nav_scan(end, shift)));
        if (first == 2) return found(length, ext(nav_scan(del, shift)));
        break;
    case 'Z': return found(length, ext(0x0F));  // Shift-Tab
    case 'a': return found(length, ext(nav_scan(up, shift)));  // rxvt Shift-arrows
    case 'b': return found(length, ext(nav_scan(down, shift)));
    case 'c': return found(length, ext(nav_scan(right, shift)));
    case 'd': return found(length, ext(nav_scan(left, shift)));
    case 'u': {  // CSI code ; modifiers u
        if (first <= 0 || first > 255) break;
        unsigned char c = static_cast<unsigned char>(first);
        if (xterm_mod(second) == alt && alt_scan(c)) return found(length, ext(alt_scan(c)));
        if (first == 127) c = 8;
        return found(length, char_key(c));
    }
    default: break;
    }
    return ignored(length);
}

// ESC O ... : SS3 keys, with an optional modifier digit in old forms.
Parse parse_ss3(std::string_view s) {
    std::size_t i = 2;
    int mod = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && i < 4) mod = mod * 10 + (s[i++] - '0');
    if (i >= s.size()) return need_more();
    const char c = s[i];
    // Cut short: the Esc begins what comes next.
    if (c == '\x1B') return i == 2 ? found(2, ext(alt_scan('o'))) : ignored(i);
    const std::size_t length = i + 1;
    const Mod m = xterm_mod(mod);
    switch (c) {
    case 'P': case 'Q': case 'R': case 'S': return found(length, ext(fkey_scan(c - 'P' + 1, m)));
    case 'A': return found(length, ext(nav_scan(up, m)));
    case 'B': return found(length, ext(nav_scan(down, m)));
    case 'C': return found(length, ext(nav_scan(right, m)));
    case 'D': return found(length, ext(nav_scan(left, m)));
    case 'H': return found(length, ext(nav_scan(home, m)));
    case 'F': return found(length, ext(nav_scan(end, m)));
    case 'a': return found(length, ext(nav_scan(up, ctrl)));  // rxvt Ctrl-arrows
    case 'b': return found(length, ext(nav_scan(down, ctrl)));
    case 'c': return found(length, ext(nav_scan(right, ctrl)));
    case 'd': return found(length, ext(nav_scan(left, ctrl)));
    case 'M': return found(length, char_key(13));  // keypad Enter
    default: break;
    }
    static const std::string_view keypad = "jkmnopqrstuvwxyX";
    static const std::string_view keypad_chars = "*+-./0123456789=";
    auto pos = keypad.find(c);
    if (pos != std::string_view::npos) return found(length, char_key(static_cast<unsigned char>(keypad_chars[pos])));
    return ignored(length);
}

// Alt on a key that arrives as ESC + its own sequence.
KeyPair with_alt(KeyPair k) {
    for (int f = 1; f <= 12; ++f) {
        for (Mod m : {plain, shift, ctrl})
            if (k.scan == fkey_scan(f, m)) return ext(fkey_scan(f, alt));
    }
    for (int n = 0; n < nav_count; ++n) {
        if (k.scan == nav_scan(static_cast<Nav>(n), plain)) return ext(nav_scan(static_cast<Nav>(n), alt));
    }
    return k;
}

// What the decoder works with besides the bytes.
struct Context {
    TermFamily family;
    const std::vector<KeyRow>* rows;
    bool forced;  // the Esc wait is over: half a sequence is decided now
};

Parse parse_at(std::string_view s, const Context& c);

// ESC P > | text ESC \ : the terminal's name and version. ESC P that goes on
// otherwise is Alt-P; a string never ended stops at the next Esc.
Parse parse_version_text(std::string_view s, bool forced) {
    const Parse alt_p = found(2, ext(alt_scan('p')));
    if (s.size() < 3) return forced ? alt_p : need_more();
    if (s[2] != '>') return alt_p;
    if (s.size() < 4) return held_back();
    if (s[3] != '|') return alt_p;
    auto text_to = [&](std::size_t end, std::size_t length) {
        return answer(length, {TerminalAnswer::version_text, 0, 0, std::string(s.substr(4, end - 4))});
    };
    for (std::size_t i = 4; i < s.size(); ++i) {
        if (i - 4 > max_version_text) return ignored(i);
        if (s[i] == '\x07') return text_to(i, i + 1);
        if (s[i] != '\x1B') continue;
        if (i + 1 >= s.size()) return held_back();
        return s[i + 1] == '\\' ? text_to(i, i + 2) : ignored(i);
    }
    return held_back();
}

// One event (or an ignored sequence) at the start of `s`, which begins with ESC.
// With `c.forced`, half a sequence is decided now: Esc, or Alt with the next byte.
Parse parse_escape(std::string_view s, const Context& c) {
    if (s.size() < 2) {
        if (!c.forced) return need_more();
        return found(1, char_key(27));
    }
    const unsigned char next = static_cast<unsigned char>(s[1]);
    Parse p;
    if (next == '[') p = parse_csi(s, c.family);
    else if (next == 'O') p = parse_ss3(s);
    else if (next == 'P') p = parse_version_text(s, c.forced);
    else if (next == 0x1B) {
        Parse inner = parse_at(s.substr(1), c);
        if (inner.status == Parse::incomplete) return c.forced ? found(1, char_key(27)) : inner;
        if (inner.status == Parse::done && inner.has_event && !inner.event.is_mouse && !inner.event.is_answer &&
            inner.event.key.ch == 0 && inner.length > 1) {
            inner.event.key = with_alt(inner.event.key);
            inner.length += 1;
            return inner;
        }
        return found(1, char_key(27));
    } else if (next == '\t' && c.family == TermFamily::linux_console) {
        return found(2, ext(0x0F));  // the console's Shift-Tab
    } else if (next == 0x7F || next == 0x08) {
        return found(2, ext(0x0E));  // Alt-Backspace
    } else if (alt_scan(next)) {
        return found(2, ext(alt_scan(next)));
    } else {
        return found(1, char_key(27));
    }
    if (p.status != Parse::incomplete || !c.forced || p.held) return p;
    // The rest never came: ESC O is Alt-O, anything else a lone Esc.
    if (next == 'O') return found(2, ext(alt_scan('o')));
    return found(1, char_key(27));
}

// Whether an old-style mouse report (three bytes: button from 32, column and
// row from 33) can begin with `s`.
bool report_bytes(std::string_view s) {
    for (std::size_t i = 0; i < s.size() && i < 3; ++i)
        if (static_cast<unsigned char>(s[i]) < (i == 0 ? 0x20 : 0x21)) return false;
    return true;
}

// The longest row at the start of `s`; unknown when none is there, incomplete
// while `s` may still grow into one.
Parse keymap_row(std::string_view s, const std::vector<KeyRow>& rows, bool forced) {
    const KeyRow* best = nullptr;
    bool partial = false;
    for (const KeyRow& r : rows) {
        if (r.bytes.empty()) continue;
        if (s.substr(0, r.bytes.size()) == r.bytes) {
            if (!best || r.bytes.size() > best->bytes.size()) best = &r;
        } else if (s.size() < r.bytes.size() && std::string_view(r.bytes).substr(0, s.size()) == s) {
            partial = true;
        }
    }
    if (partial && !forced) return need_more();
    // A row shorter than the start of an answer (a VT52's ESC P) leaves the answer whole.
    if (!best || best->bytes.size() < report_prefix(s)) return {};
    // SCO consoles send ESC [ M for a function key, and an old-style mouse
    // report starts so too. A terminal sends a report in one piece: three
    // report bytes after it make a report, while a byte that cannot be in
    // one, or nothing more within the Esc wait, leaves the key.
    if (best->bytes == "\x1B[M") {
        const std::string_view after = s.substr(3);
        if (report_bytes(after)) {
            if (after.size() >= 3) return {};
            if (!forced) return need_more();
        }
    }
    return best->code ? found(best->bytes.size(), key_pair(best->code)) : ignored(best->bytes.size());
}

// One UTF-8 character as code page 437, or nothing when it has no place there.
Parse parse_utf8(std::string_view s, bool forced) {
    unsigned char b = static_cast<unsigned char>(s[0]);
    std::size_t len = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (len == 0 || b >= 0xF5) return ignored(1);
    char32_t cp = b & (0x3F >> (len - 1));
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= s.size()) return forced ? ignored(1) : need_more();
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) return ignored(i);
        cp = (cp << 6) | (c & 0x3F);
    }
    int ch = unicode_to_cp437(cp);
    if (ch <= 0) return ignored(len);
    return found(len, char_key(static_cast<unsigned char>(ch)));
}

// A row, an answer, a report or a key sequence at the start of `s`; unknown
// for a byte that stands for itself.
Parse parse_at(std::string_view s, const Context& c) {
    if (c.rows) {
        Parse p = keymap_row(s, *c.rows, c.forced);
        if (p.status != Parse::unknown) return p;
    }
    if (s[0] == '\x1B') return parse_escape(s, c);
    return {};
}

}  // namespace

const char* family_name(TermFamily family) {
    switch (family) {
    case TermFamily::xterm: return "xterm";
    case TermFamily::rxvt: return "rxvt";
    case TermFamily::linux_console: return "Linux console";
    }
    return "";
}

TermFamily term_family(std::string_view term) {
    if (term.substr(0, 4) == "rxvt") return TermFamily::rxvt;
    if (term == "linux" || term.substr(0, 6) == "linux-" || term == "con80x25") return TermFamily::linux_console;
    return TermFamily::xterm;
}

int esc_delay_from(const char* escdelay) {
    if (escdelay && *escdelay) {
        char* end = nullptr;
        long v = std::strtol(escdelay, &end, 10);
        if (*end == '\0' && v >= 0 && v <= 10000) return static_cast<int>(v);
    }
    return 25;
}

Decoded decode_input(std::string_view bytes, int ms_since_input, int esc_delay_ms, TermFamily family, bool utf8,
                     const std::vector<KeyRow>* rows) {
    Decoded d;
    const Context c{family, rows, ms_since_input >= esc_delay_ms};
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::string_view rest = bytes.substr(pos);
        unsigned char b = static_cast<unsigned char>(rest[0]);
        Parse p = parse_at(rest, c);
        if (p.status == Parse::unknown) {
            if (b >= 0x80 && utf8) p = parse_utf8(rest, c.forced);
            else if (b == 0x7F) p = found(1, char_key(8));
            else if (b == 0) p = found(1, ext(0x03));  // Ctrl-@ on the PC
            else p = found(1, char_key(b));
        }
        if (p.status == Parse::incomplete) {
            d.wait_ms = p.held ? -1 : std::max(esc_delay_ms - ms_since_input, 0);
            break;
        }
        if (p.has_event) d.events.push_back(p.event);
        pos += std::max<std::size_t>(p.length, 1);
    }
    d.consumed = std::min(pos, bytes.size());
    return d;
}

MouseState apply_mouse(MouseState before, const MouseReport& report, std::uint16_t& event_bits) {
    static const std::uint16_t button_bit[4] = {1, 4, 2, 0};  // left, middle, right, none
    static const std::uint16_t press_bits[4] = {mouse_left_pressed, 32, 8, 0};
    static const std::uint16_t release_bits[4] = {4, 64, 16, 0};
    MouseState s = before;
    s.x = static_cast<std::uint16_t>(std::clamp(report.col, 0, screen_cols - 1) * 8);
    s.y = static_cast<std::uint16_t>(std::clamp(report.row, 0, screen_rows - 1) * 8);
    const int b = std::clamp(report.button, 0, 3);
    if (report.motion) {
        // Only presses and releases change what is held; a report of no button held clears it.
        if (b == 3) s.buttons = 0;
        event_bits = mouse_moved;
    } else if (report.release) {
        s.buttons = b == 3 ? 0 : static_cast<std::uint16_t>(s.buttons & ~button_bit[b]);
        event_bits = b == 3 ? release_bits[0] : release_bits[b];
    } else {
        s.buttons = static_cast<std::uint16_t>(s.buttons | button_bit[b]);
        event_bits = press_bits[b];
    }
    if (before.x != s.x || before.y != s.y) event_bits |= mouse_moved;
    return s;
}

std::string key_name(int code) {
    char text[32];
    if (code < 0x200) {
        switch (code) {
        case 8: return "Backspace";
        case 9: return "Tab";
        case 13: return "Enter";
        case 27: return "Esc";
        case ' ': return "Space";
        default: break;
        }
        if (code >= 1 && code <= 26) return std::string("Ctrl-") + static_cast<char>('A' + code - 1);
        if (code > ' ' && code < 0x7F) return std::string(1, static_cast<char>(code));
        std::snprintf(text, sizeof text, "character 0x%02X", code & 0xFF);
        return text;
    }
    const int scan = code - 0x200;
    static const char* mod_names[] = {"", "Shift-", "Ctrl-", "Alt-"};
    for (Mod mod : {plain, shift, ctrl, alt}) {
        for (int f = 1; f <= 12; ++f) {
            if (fkey_scan(f, mod) == scan) return mod_names[mod] + std::string("F") + std::to_string(f);
        }
    }
    static const char* nav_names[nav_count] = {"Home", "Up", "PgUp", "Left", "Right", "End", "Down", "PgDn", "Ins", "Del"};
    for (Mod mod : {plain, ctrl, alt}) {  // Shift gives the same codes as plain
        for (int n = 0; n < nav_count; ++n) {
            if (nav_scan(static_cast<Nav>(n), mod) == scan) return mod_names[mod] + std::string(nav_names[n]);
        }
    }
    for (unsigned char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789-=")) {
        if (alt_scan(c) == scan) return std::string("Alt-") + static_cast<char>(std::toupper(c));
    }
    switch (scan) {
    case 0x03: return "Ctrl-@";
    case 0x0E: return "Alt-Backspace";
    case 0x0F: return "Shift-Tab";
    default: break;
    }
    std::snprintf(text, sizeof text, "scan code 0x%02X", scan & 0xFF);
    return text;
}

}  // namespace platform
