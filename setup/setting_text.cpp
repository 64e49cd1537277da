// Settings by name as text. One table names every setting with the kind of
// value it holds and its place in the record; each kind has one writer and
// one reader. The readers take a value through the rules of the screen that
// edits the field (the field's capitals, the drive form of a directory, the
// cheque type letter, the code answers, the items of the serial lists, the
// Num Lock answer), so the same input gives the same bytes, and they refuse
// anything no screen would store. "raw:" stores a value as it stands; the
// writer falls back on that form wherever the named one would not read back
// to the record's very bytes, so every record reads back to itself.
#include "setup/setting_text.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "screen/field.h"
#include "setup/account.h"
#include "setup/checks.h"
#include "setup/dirs.h"
#include "setup/numlock.h"
#include "setup/printer.h"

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
    std::size_t width;  // bytes in the record
};

constexpr std::size_t account_size = sizeof SettingsRecord::def_acct;
constexpr std::size_t codes_size = sizeof SettingsRecord::sensor_off_codes;

std::size_t width_of(Kind kind) {
    switch (kind) {
    case Kind::account: return account_size;
    case Kind::directory: return dir_slot_size;
    case Kind::codes: return codes_size;
    case Kind::num_lock: return 1;
    default: return 2;
    }
}

const std::vector<Setting>& table() {
    static const std::vector<Setting> settings_table = [] {
        struct Named {
            const char* name;
            Kind kind;
            std::size_t offset;
        };
        auto add = [](std::vector<Setting>& t, std::initializer_list<Named> fields) {
            for (const Named& f : fields) t.push_back({f.name, f.kind, f.offset, width_of(f.kind)});
        };
        std::vector<Setting> t;
        add(t, {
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
        });
        for (int i = 0; i < dir_slots; ++i)
            t.push_back({"acct_dir." + std::to_string(i + 1), Kind::directory,
                         offsetof(SettingsRecord, acct_dir) + static_cast<std::size_t>(i * dir_slot_size),
                         dir_slot_size});
        add(t, {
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

unsigned char* bytes_of(SettingsRecord& record, const Setting& s) {
    return reinterpret_cast<unsigned char*>(&record) + s.offset;
}
const unsigned char* bytes_of(const SettingsRecord& record, const Setting& s) {
    return reinterpret_cast<const unsigned char*>(&record) + s.offset;
}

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

// As a field with force_upper takes the characters.
std::string field_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(field_char(static_cast<unsigned char>(c), force_upper));
    return out;
}

// The value means "nothing here": empty, or the word none.
bool clearing(std::string_view value) { return value.empty() || lower(value) == "none"; }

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
        const unsigned char u = static_cast<unsigned char>(c);
        const int d = std::isdigit(u) ? c - '0' : base == 16 && std::isxdigit(u) ? std::tolower(u) - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > max) return std::nullopt;
    }
    return static_cast<unsigned>(value);
}

std::string hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, value);
    return buf;
}

std::uint16_t word_at(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

void put_word(unsigned char* at, unsigned value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// Text of at most `size` bytes up to its NUL.
std::string text_at(const unsigned char* at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(at), ::strnlen(reinterpret_cast<const char*>(at), size));
}

// ---- colours ------------------------------------------------------------------
// A colour word holds the colour's number at `shift`: 12 for a background
// (0-7), 8 for a foreground (0-15).

std::optional<unsigned> colour_by_name(std::string_view text) {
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

// By name, by its number 0-15, or as its word: the colour's number.
std::optional<unsigned> colour_number(std::string_view text, int shift) {
    if (auto n = colour_by_name(text)) return n;
    const auto value = number(text, 0xFFFF);
    if (!value) return std::nullopt;
    if (*value < 16) return *value;
    if ((*value & ~(0xFu << shift)) == 0) return *value >> shift;
    return std::nullopt;
}

std::optional<std::string> colour_text(unsigned word, int shift, unsigned colours) {
    const unsigned n = word >> shift;
    if (n >= colours || word != n << shift) return std::nullopt;
    return colour_names[n];
}

std::string set_colour(unsigned char* at, std::string_view value, int shift, unsigned colours) {
    const auto n = colour_number(value, shift);
    if (!n || *n >= colours) {
        if (colours == 8)
            return "a background colour: black, blue, green, cyan, red, magenta, brown or light grey, its number 0 "
                   "to 7, or its word 0x0000 to 0x7000 (a bright colour, dark grey included, would blink)";
        return "a colour: black, blue, green, cyan, red, magenta, brown, light grey, dark grey, light blue, light "
               "green, light cyan, light red, light magenta, yellow or white, its number 0 to 15, or its word 0x0000 "
               "to 0x0F00";
    }
    put_word(at, *n << shift);
    return {};
}

// ---- the serial line, by the Printer screen's four lists ----------------------

// The lists in the order the parts are written: baud, parity, bits, stop.
constexpr int written_order[4] = {0, 3, 1, 2};

// The first word of item `i` (0-based), in lower case: " 9600 " 9600, "  No Parity  " no.
std::string item_word(const SerialList& list, int i) {
    const char* item = list.items;
    for (; i > 0; --i) item += std::strlen(item) + 1;
    std::string_view text = trim(item);
    return lower(text.substr(0, text.find(' ')));
}

// Every bit an item of the list can set.
unsigned list_mask(const SerialList& list) {
    unsigned mask = 0;
    for (int i = 0; i < list.count; ++i) mask |= list.bits[i];
    return mask;
}

// The item of the list whose bits the byte holds, or -1.
int item_of(const SerialList& list, unsigned value) {
    for (int i = 0; i < list.count; ++i)
        if ((value & list_mask(list)) == list.bits[i]) return i;
    return -1;
}

// A byte the Printer screen can make: each list gave one of its items, or
// nothing when it was left by Esc.
bool serial_byte_made(unsigned value) {
    if (value > 0xFF) return false;
    for (const SerialList& list : serial_lists)
        if ((value & list_mask(list)) != 0 && item_of(list, value) < 0) return false;
    return true;
}

// BAUD,PARITY,BITS,STOP: a number is written in full, a word by its first letter.
std::optional<std::string> serial_text(unsigned value) {
    if (!serial_byte_made(value)) return std::nullopt;
    std::string text;
    for (int l : written_order) {
        const int i = item_of(serial_lists[l], value);
        if (i < 0) return hex(value, 2);  // a list left by Esc: no word for it
        const std::string word = item_word(serial_lists[l], i);
        text += (text.empty() ? "" : ",") + (std::isdigit(static_cast<unsigned char>(word[0])) ? word : word.substr(0, 1));
    }
    return text;
}

std::string set_serial(SettingsRecord& record, std::string_view value) {
    static constexpr const char* refusal =
        "BAUD,PARITY,BITS,STOP as the Printer screen offers them, for example 9600,n,8,1 (baud 110 to 9600; "
        "parity n, e or o; 7 or 8 bits; 1 or 2 stop bits), or the parameter byte 0x00 to 0xFF as that screen "
        "makes it (parity bits 4-3 not 10, word length bits 1-0 not 01)";
    if (value.find(',') == std::string_view::npos) {
        const auto n = number(value, 0xFFFF);
        if (!n || !serial_byte_made(*n)) return refusal;
        record.serial_init = static_cast<std::uint16_t>(*n);
        return {};
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = value.find(',', start)) != std::string_view::npos; start = comma + 1)
        parts.push_back(lower(trim(value.substr(start, comma - start))));
    parts.push_back(lower(trim(value.substr(start))));
    if (parts.size() != 4) return refusal;
    SettingsRecord made = record;
    made.serial_init = 0;
    for (int p = 0; p < 4; ++p) {
        const SerialList& list = serial_lists[written_order[p]];
        int chosen = -1;
        for (int i = 0; i < list.count; ++i) {
            const std::string word = item_word(list, i);
            if (parts[p] == word || (std::isalpha(static_cast<unsigned char>(word[0])) && parts[p] == word.substr(0, 1)))
                chosen = i;
        }
        if (chosen < 0) return refusal;
        apply_serial_choice(made, list, chosen + 1);
    }
    record.serial_init = made.serial_init;
    return {};
}

// ---- text fields --------------------------------------------------------------

std::string set_account(unsigned char* at, std::string_view value) {
    std::string name;
    if (!clearing(value)) {
        for (char c : value) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!is_account_name(name))
            return "an account file name: 1 to 8 letters, digits or !#$%&'()-@^_`{} and .DB, or none";
    }
    std::memset(at, 0, account_size);
    std::memcpy(at, name.data(), name.size());
    return {};
}

std::string set_directory(unsigned char* at, std::string_view value) {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    constexpr const char* too_long = "at most 60 characters, the drive form included (C:ACCOUNT becomes C:\\ACCOUNT)";
    if (value.size() > static_cast<std::size_t>(dir_field_width)) return too_long;
    // A slot of zero bytes, as a new file has it, is empty already.
    if (value.empty() && std::all_of(at, at + dir_slot_size, [](unsigned char c) { return c == 0; })) return {};
    char slot[dir_slot_size] = {};
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c < 0x20 || c > 0x7E) return "only printable ASCII characters, as the screen's field takes them";
        slot[i] = static_cast<char>(field_char(c, force_upper));
    }
    complete_drive_form(slot);
    if (std::strlen(slot) > static_cast<std::size_t>(dir_field_width)) return too_long;
    commit_slot(slot);
    std::memcpy(at, slot, sizeof slot);
    return {};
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
    const std::string token = field_upper(typed);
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
        why = shown_text(typed) + " is not a code: A and a character, D and a decimal number, or X and a hexadecimal one";
        return {};
    }
    std::string answer = token;
    answer.resize(4, ' ');  // the answer field is four characters wide
    std::string bytes = answer_codes(answer.c_str());
    if (bytes.empty()) why = shown_text(typed) + " gives the code 0, which a code string cannot hold";
    return bytes;
}

std::string set_codes(unsigned char* at, std::string_view value) {
    std::string codes;
    if (!clearing(value)) {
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
    }
    std::memset(at, 0, codes_size);
    std::memcpy(at, codes.data(), codes.size());
    return {};
}

// ---- every kind ----------------------------------------------------------------

// The setting's own form of what the record holds; nothing where it has none.
std::optional<std::string> written(const SettingsRecord& record, const Setting& s) {
    const unsigned char* at = bytes_of(record, s);
    const unsigned word = word_at(at);
    switch (s.kind) {
    case Kind::background: return colour_text(word, 12, 8);
    case Kind::foreground: return colour_text(word, 8, 16);
    case Kind::port: return word >= 1 && word <= 5 ? std::optional<std::string>(port_names[word - 1]) : std::nullopt;
    case Kind::serial: return serial_text(word);
    case Kind::account: return text_at(at, account_size);
    case Kind::directory: {
        std::string text = text_at(at, dir_slot_size - 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    case Kind::check_type:
        if (word == 0) return "none";
        if (word <= 11) return std::string(1, static_cast<char>('A' + word - 1));
        return std::nullopt;
    case Kind::codes: return codes_text(at);
    case Kind::num_lock:
        if (*at > 1) return std::nullopt;
        return *at == 1 ? "yes" : "no";
    }
    return std::nullopt;
}

// Stores a value in the setting's own form, as its screen would.
std::string store(SettingsRecord& record, const Setting& s, std::string_view value) {
    unsigned char* at = bytes_of(record, s);
    if (s.kind == Kind::directory) return set_directory(at, value);
    value = trim(value);
    const std::string v = lower(value);
    switch (s.kind) {
    case Kind::background: return set_colour(at, value, 12, 8);
    case Kind::foreground: return set_colour(at, value, 8, 16);
    case Kind::port: {
        unsigned port = number(v, 5).value_or(0);
        for (unsigned p = 0; p < 5; ++p)
            if (v == lower(port_names[p])) port = p + 1;
        if (port == 0) return "LPT1, LPT2, COM1, COM2 or FILE (no printer), or their numbers 1 to 5";
        put_word(at, port);
        return {};
    }
    case Kind::serial: return set_serial(record, value);
    case Kind::account: return set_account(at, value);
    case Kind::check_type: {
        // The Check Type field's letter; what it reads as no type is refused, but for none.
        unsigned type = 0;
        if (!clearing(value)) {
            const std::string answer = value.size() == 1 ? field_upper(value) : "";
            type = answer.empty() ? 0 : static_cast<unsigned>(check_type_of(answer.c_str()));
            if (type == 0) return "a letter A to K (stored as 1 to 11), or none (0)";
        }
        put_word(at, type);
        return {};
    }
    case Kind::codes: return set_codes(at, value);
    case Kind::num_lock:
        // Y and N as the screen's question takes them; the other words as they say.
        if (v == "y" || v == "yes" || v == "n" || v == "no")
            *at = static_cast<unsigned char>(num_lock_of(field_upper(value).c_str()));
        else if (v == "on" || v == "off")
            *at = v == "on";
        else if (const auto n = number(v, 1))
            *at = static_cast<unsigned char>(*n);
        else
            return "yes or no (y or n, on or off, 1 or 0)";
        return {};
    case Kind::directory: break;
    }
    return "no setting of that name";
}

// "raw:" and the bytes: the number for a word or a byte, the field's bytes in
// hexadecimal for a text, up to the last one that is not zero.
std::string raw_text(const SettingsRecord& record, const Setting& s) {
    const unsigned char* at = bytes_of(record, s);
    if (s.width <= 2) return "raw:" + hex(s.width == 1 ? *at : word_at(at), static_cast<int>(s.width) * 2);
    std::size_t n = s.width;
    while (n > 0 && at[n - 1] == 0) --n;
    std::string out = "raw:";
    for (std::size_t i = 0; i < n; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", at[i]);
        out += pair;
    }
    return out;
}

std::string store_raw(SettingsRecord& record, const Setting& s, std::string_view value) {
    unsigned char* at = bytes_of(record, s);
    if (s.width <= 2) {
        const unsigned most = s.width == 1 ? 0xFF : 0xFFFF;
        const auto n = number(value, most);
        if (!n) return "raw: and a number 0 to " + hex(most, static_cast<int>(s.width) * 2);
        if (s.width == 1) *at = static_cast<unsigned char>(*n);
        else put_word(at, *n);
        return {};
    }
    const bool ok = value.size() % 2 == 0 && value.size() <= 2 * s.width &&
                    std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) return "raw: and at most " + std::to_string(s.width) + " bytes in hexadecimal, two digits a byte";
    std::memset(at, 0, s.width);
    for (std::size_t i = 0; i < value.size() / 2; ++i)
        at[i] = static_cast<unsigned char>(std::stoul(std::string(value.substr(2 * i, 2)), nullptr, 16));
    return {};
}

constexpr std::string_view raw_prefix = "raw:";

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
    // The setting's own form only where it reads back to these very bytes.
    if (const auto text = written(record, *s); text && !text->starts_with(raw_prefix)) {
        SettingsRecord again = record;
        if (store(again, *s, *text).empty() && std::memcmp(&again, &record, sizeof record) == 0) return text;
    }
    return raw_text(record, *s);
}

std::string set_setting(SettingsRecord& record, std::string_view name, std::string_view value) {
    const Setting* s = find(name);
    if (!s) return "no setting of that name";
    // Every reader either stores its whole value or leaves the record as it was.
    if (value.starts_with(raw_prefix)) return store_raw(record, *s, value.substr(raw_prefix.size()));
    return store(record, *s, value);
}

std::string escaped(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        }
    }
    return out;
}

std::string shown_text(std::string_view text) {
    constexpr std::size_t most = 40;
    if (text.size() <= most) return escaped(text);
    return escaped(text.substr(0, most)) + "... (" + std::to_string(text.size()) + " characters)";
}
