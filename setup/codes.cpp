// Reading the answers of the check printing screen: the cheque type letter
// and the printer codes typed in ASCII (A), decimal (D) or hexadecimal (X).
#include <cctype>
#include <cstring>

#include "setup/checks.h"

namespace {

int digit_value(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0' < base ? c - '0' : -1;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Leading blanks skipped, an optional sign, digits up to the first other
// character; false when there is no digit.
bool read_number(const std::string& text, int base, int& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool any = false;
    value = 0;
    for (; i < text.size() && digit_value(text[i], base) >= 0; ++i) {
        value = value * base + digit_value(text[i], base);
        any = true;
    }
    if (negative) value = -value;
    return any;
}

std::string code_byte(int value) {
    int byte = ((value % 256) + 256) % 256;
    if (byte == 0) return {};  // a string of codes cannot hold a zero
    return std::string(1, static_cast<char>(byte));
}

}  // namespace

int check_type_of(const char* answer) {
    char c = answer[0];
    return c >= 'A' && c <= 'K' ? c - 'A' + 1 : 0;
}

bool answer_ends_sequence(const char* answer) { return answer[0] == ' ' || answer[0] == '\0'; }

std::string answer_codes(const char* answer) {
    const std::string text(answer, ::strnlen(answer, 4));
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    int value = 0;
    switch (at(0)) {
    case 'A':
        return code_byte(static_cast<unsigned char>(at(1)));
    case 'D': {
        std::string digits = text.substr(1, 2);
        if (at(3) != ' ' && at(3) != '\0') digits += at(3);
        read_number(digits, 10, value);  // no digit gives 0
        return code_byte(value);
    }
    case 'X': {
        std::string digits = text.substr(1, 1);
        if (at(2) != ' ' && at(2) != '\0') digits += at(2);
        if (!read_number(digits, 16, value)) return {};
        return code_byte(value);
    }
    default:
        return text;
    }
}
