// Settings by name as text. One table names every setting with the kind of
// value it holds and its offset in the record; each kind has one writer and
// one reader. A number (decimal or 0x hex) is taken by every field that
// holds one and stored as it stands, so whatever a record holds can be
// written out and read back; the names and forms are checked as the screens
// would allow them, and stored as the screens store them.
#include "setup/setting_text.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "screen/field.h"
#include "setup/checks.h"
#include "setup/dirs.h"

const char* const colour_names[16] = {
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};

const int serial_bauds[8] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};

namespace {

enum class Kind { background, foreground, port, serial, account, directory, check_type, codes, num_lock };

struct Setting {
    std::string name;
    Kind kind;
    std::size_t offset;
};

const std::vector<Setting>& table() {
    static const std::vector<Setting> settings_table = [] {
        std::vector<Setting> t = {
            {"screen_bg", Kind::background, offsetof(SettingsRecord, screen_bg)},
            {"screen_fg", Kind::foreground, offsetof(SettingsRecord, screen_fg)},
            {"menu_bg", Kind::background, offsetof(SettingsRecord, menu_bg)},
            {"menu_fg", Kind::foreground, offsetof(SettingsRecord, menu_fg)},
            {"info_bg", Kind::background, offsetof(SettingsRecord, info_bg)},
            {"info_fg", Kind::foreground, offsetof(SettingsRecord, info_fg)},
            {"help_bg", Kind::background, offsetof(SettingsRecord, help_bg)},
            {"help_fg", Kind::foreground, offsetof(SettingsRecord, help_fg)},
            {"printer_port", Kind::port, offsetof(SettingsRecord, printer_port)},
            {"serial_init", Kind::serial, offsetof(SettingsRecord, serial_init)},
            {"def_acct", Kind::account, offsetof(SettingsRecord, def_acct)},
        };
        for (int i = 0; i < dir_slots; ++i)
            t.push_back({"acct_dir." + std::to_string(i + 1), Kind::directory,
                         offsetof(SettingsRecord, acct_dir) + static_cast<std::size_t>(i * dir_slot_size)});
        t.insert(t.end(), {
            {"chk_type", Kind::check_type, offsetof(SettingsRecord, chk_type)},
            {"sensor_off_codes", Kind::codes, offsetof(SettingsRecord, sensor_off_codes)},
            {"sensor_on_codes", Kind::codes, offsetof(SettingsRecord, sensor_on_codes)},
            {"opt1_on_codes", Kind::codes, offsetof(SettingsRecord, opt1_on_codes)},
            {"opt1_off_codes", Kind::codes, offsetof(SettingsRecord, opt1_off_codes)},
            {"opt2_on_codes", Kind::codes, offsetof(SettingsRecord, opt2_on_codes)},
            {"opt2_off_codes", Kind::codes, offsetof(SettingsRecord, opt2_off_codes)},
            {"num_lock_on", Kind::num_lock, offsetof(SettingsRecord, num_lock_on)},
        });
        return t;
    }();
    return settings_table;
}

const Setting* find(std::string_view name) {
    for (const Setting& s : table())
        if (s.name == name) return &s;
    return nullptr;
}

constexpr std::size_t account_size = sizeof SettingsRecord::def_acct;
constexpr std::size_t codes_size = sizeof SettingsRecord::sensor_off_codes;
const char* const port_names[5] = {"LPT1", "LPT2", "COM1", "COM2", "FILE"};

// ---- small readers ----------------------------------------------------------

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Decimal, or hexadecimal after 0x; nothing when it is not one or exceeds `max`.
std::optional<unsigned> number(std::string_view text, unsigned max) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : base == 16 && std::isxdigit(static_cast<unsigned char>(c))
                        ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                        : -1;
        if (d < 0) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > max) return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

// A colour name with case, blanks and hyphens ignored: its number 0-15.
std::optional<unsigned> colour(std::string_view text) {
    std::string squeezed;
    for (char c : lower(text))
        if (c != ' ' && c != '-') squeezed += c;
    for (unsigned n = 0; n < 16; ++n) {
        std::string name;
        for (const char* p = colour_names[n]; *p; ++p)
            if (*p != ' ') name += *p;
        if (name == squeezed) return n;
    }
    return std::nullopt;
}

std::string hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

// Text of at most `size` bytes up to its NUL.
std::string text_at(const unsigned char* at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(at), ::strnlen(reinterpret_cast<const char*>(at), size));
}

// ---- the fields --------------------------------------------------------------

std::uint16_t word_at(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

void put_word(unsigned char* at, unsigned value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

std::string serial_text(unsigned value) {
    const unsigned parity = value >> 3 & 3;
    // Only what the Printer screen can make has a written form.
    if (value > 0xFF || !(value & 2) || parity == 2) return hex(value, 2);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d,%c,%d,%d", serial_bauds[value >> 5], "no?e"[parity], (value & 1) ? 8 : 7,
                  (value & 4) ? 2 : 1);
    return buf;
}

// BAUD,PARITY,BITS,STOP as the Printer screen offers them, as the parameter byte.
std::optional<unsigned> serial_value(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
        parts.push_back(lower(trim(text.substr(start, comma - start))));
    parts.push_back(lower(trim(text.substr(start))));
    if (parts.size() != 4) return std::nullopt;
    unsigned value = 0;
    int baud = -1;
    for (int i = 0; i < 8; ++i)
        if (parts[0] == std::to_string(serial_bauds[i])) baud = i;
    if (baud < 0) return std::nullopt;
    value |= static_cast<unsigned>(baud) << 5;
    if (parts[1] == "e" || parts[1] == "even") value |= 0x18;
    else if (parts[1] == "o" || parts[1] == "odd") value |= 0x08;
    else if (parts[1] != "n" && parts[1] != "none") return std::nullopt;
    if (parts[2] == "8") value |= 0x03;
    else if (parts[2] == "7") value |= 0x02;
    else return std::nullopt;
    if (parts[3] == "2") value |= 0x04;
    else if (parts[3] != "1") return std::nullopt;
    return value;
}

bool dos_name_char(unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

std::string codes_text(const unsigned char* at) {
    std::string out;
    for (std::size_t i = 0; i < codes_size && at[i] != 0; ++i) {
        char answer[8];
        std::snprintf(answer, sizeof answer, "%sX%02X", out.empty() ? "" : " ", at[i]);
        out += answer;
    }
    return out.empty() ? "none" : out;
}

// One answer in the Check Printing screen's forms: A and a character, D and a
// decimal number, X and a hexadecimal one, as the screen reads them.
std::string answer_bytes(const std::string& typed, std::string& why) {
    std::string token = typed;
    for (char& c : token) c = static_cast<char>(field_char(static_cast<unsigned char>(c), force_upper));
    // An optional sign and digits up to the end of the token.
    auto number_follows = [&](bool hex_digits) {
        std::size_t at = 1;
        if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
        const std::size_t first = at;
        for (; at < token.size(); ++at) {
            const unsigned char c = static_cast<unsigned char>(token[at]);
            if (!(hex_digits ? std::isxdigit(c) : std::isdigit(c))) return false;
        }
        return at > first;
    };
    const unsigned char second = token.size() > 1 ? static_cast<unsigned char>(token[1]) : ' ';
    bool ok = false;
    if (token[0] == 'A') ok = token.size() <= 2 && second >= ' ' && second <= '~';
    // The screen reads three characters after D and two after X, a sign included.
    else if (token[0] == 'D') ok = token.size() <= 4 && number_follows(false);
    else if (token[0] == 'X') ok = token.size() <= 3 && number_follows(true);
    if (!ok) {
        why = typed + " is not a code: A and a character, D and a decimal number, or X and a hexadecimal one";
        return {};
    }
    token.resize(4, ' ');  // the answer field is four characters wide
    std::string bytes = answer_codes(token.c_str());
    if (bytes.empty()) why = typed + " gives the code 0, which a code string cannot hold";
    return bytes;
}

std::string set_codes(unsigned char* at, std::string_view value) {
    if (lower(value) == "none" || value.empty()) {
        std::memset(at, 0, codes_size);
        return {};
    }
    std::string codes;
    for (std::size_t start = 0; start < value.size();) {
        const std::size_t end = std::min(value.find_first_of(" \t", start), value.size());
        if (end > start) {
            std::string why;
            codes += answer_bytes(std::string(value.substr(start, end - start)), why);
            if (!why.empty()) return why;
        }
        start = end + 1;
    }
    if (codes.size() > max_escape_codes)
        return std::to_string(codes.size()) + " codes; at most " + std::to_string(max_escape_codes) + " fit";
    std::memset(at, 0, codes_size);
    std::memcpy(at, codes.data(), codes.size());
    return {};
}

std::string set_account(unsigned char* at, std::string_view value) {
    std::string name;
    for (char c : value) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t dot = name.find('.');
    const bool ok = name.empty() ||
                    (dot != std::string::npos && dot >= 1 && dot <= 8 && name.substr(dot) == ".DB" &&
                     std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dot),
                                 [](char c) { return dos_name_char(static_cast<unsigned char>(c)); }));
    if (!ok) return "an account file name of 1 to 8 letters, digits or !#$%&'()-@^_`{}~ and .DB";
    std::memset(at, 0, account_size);
    std::memcpy(at, name.data(), name.size());
    return {};
}

std::string set_directory(unsigned char* at, std::string_view value) {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    // The screen's field takes 60 characters, but a slot holds 69 once
    // completed, and the main program reads them all.
    constexpr std::size_t most = dir_slot_size - 1;
    if (value.size() > most) return "at most " + std::to_string(most) + " characters, the drive form included";
    if (!value.empty() && value.front() == ' ') return "begins with a blank: the slot would count as empty";
    char slot[dir_slot_size] = {};
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c > 0x7E) return "only printable ASCII characters";
        slot[i] = static_cast<char>(field_char(c, force_upper));  // as the screen's field takes it
    }
    const std::string typed = slot;
    complete_drive_form(slot);
    // A full slot loses its last character to the completion.
    if (typed != slot && std::strlen(slot) == typed.size())
        return "at most " + std::to_string(most) + " characters, the drive form included";
    commit_slot(slot);
    std::memcpy(at, slot, sizeof slot);
    return {};
}

// A word field's value, or why there is none: `code` above 0xFFFF means the
// text was neither a number nor a name the field takes.
std::string store_word(unsigned char* at, unsigned code, const char* refusal) {
    if (code > 0xFFFF) return refusal;
    put_word(at, code);
    return {};
}

constexpr const char* colour_refusal =
    "a colour (black, blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue, "
    "light green, light cyan, light red, light magenta, yellow, white) or a number up to 0xFFFF";

}  // namespace

const std::vector<std::string>& setting_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Setting& s : table()) n.push_back(s.name);
        return n;
    }();
    return names;
}

std::optional<std::string> get_setting(const SettingsRecord& record, std::string_view name) {
    const Setting* s = find(name);
    if (!s) return std::nullopt;
    const unsigned char* at = reinterpret_cast<const unsigned char*>(&record) + s->offset;
    const unsigned word = word_at(at);
    switch (s->kind) {
    case Kind::background: return (word & ~0x7000u) == 0 ? colour_names[word >> 12] : hex(word, 4);
    case Kind::foreground: return (word & ~0x0F00u) == 0 ? colour_names[word >> 8] : hex(word, 4);
    case Kind::port: return word >= 1 && word <= 5 ? port_names[word - 1] : std::to_string(word);
    case Kind::serial: return serial_text(word);
    case Kind::account: return text_at(at, account_size);
    case Kind::directory: {
        std::string text = text_at(at, dir_slot_size - 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    case Kind::check_type:
        if (word >= 1 && word <= 11) return std::string(1, static_cast<char>('A' + word - 1));
        return word == 0 ? "none" : std::to_string(word);
    case Kind::codes: return codes_text(at);
    case Kind::num_lock: return *at == 1 ? "yes" : *at == 0 ? "no" : std::to_string(*at);
    }
    return std::nullopt;
}

std::string set_setting(SettingsRecord& record, std::string_view name, std::string_view value) {
    const Setting* s = find(name);
    if (!s) return "no setting of that name";
    unsigned char* at = reinterpret_cast<unsigned char*>(&record) + s->offset;
    if (s->kind == Kind::directory) return set_directory(at, value);
    value = trim(value);
    if (s->kind == Kind::account) return set_account(at, value);
    if (s->kind == Kind::codes) return set_codes(at, value);
    if (s->kind == Kind::num_lock) {
        const std::string v = lower(value);
        const auto n = v == "yes" || v == "on" ? 1u : v == "no" || v == "off" ? 0u : number(v, 0xFF).value_or(256);
        if (n > 0xFF) return "yes, no, on, off, 1, 0 or a number up to 255";
        *at = static_cast<unsigned char>(n);
        return {};
    }

    // The word fields: a name of their own, or the number stored as it stands.
    const unsigned not_a_number = 0x10000;
    unsigned code = number(value, 0xFFFF).value_or(not_a_number);
    const bool named = code == not_a_number;
    const std::string v = lower(value);
    switch (s->kind) {
    case Kind::background:
        if (const auto hue = colour(value); named && hue) {
            // A bright one would set the blink bit.
            if (*hue >= 8) return "a background is one of the first eight colours, black to light grey";
            code = *hue << 12;
        }
        return store_word(at, code, colour_refusal);
    case Kind::foreground:
        if (const auto hue = colour(value); named && hue) code = *hue << 8;
        return store_word(at, code, colour_refusal);
    case Kind::port:
        for (unsigned p = 0; named && p < 5; ++p)
            if (v == lower(port_names[p])) code = p + 1;
        return store_word(at, code, "LPT1, LPT2, COM1, COM2, FILE or a number up to 0xFFFF");
    case Kind::serial:
        if (named) code = serial_value(value).value_or(code);
        return store_word(at, code,
                          "BAUD,PARITY,BITS,STOP as the Printer screen offers them, for example 9600,n,8,1 (baud "
                          "110 to 9600; parity n, e or o; 7 or 8 bits; 1 or 2 stop bits), or a number up to 0xFFFF");
    case Kind::check_type:
        if (named && v == "none") code = 0;
        if (named && value.size() == 1) {
            const unsigned letter = field_char(static_cast<unsigned char>(value[0]), force_upper);
            if (letter >= 'A' && letter <= 'K') code = letter - 'A' + 1;
        }
        return store_word(at, code, "a letter A to K, none or a number up to 0xFFFF");
    default:
        return "no setting of that name";
    }
}
