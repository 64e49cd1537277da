// The check printing screen's pieces: the cheque type question and the
// printer escape sequences typed one code at a time.
#pragma once

#include <cstddef>
#include <string>

// A settings field holds at most this many code bytes (and a NUL).
constexpr std::size_t max_escape_codes = 14;
// The prompts stand on rows 15 to 25.
constexpr int max_code_answers = 11;

// The sequence read by read_escape_sequence, NUL-terminated.
extern unsigned char escape_sequence[80];

void ask_check_type();
void enter_sensor_codes();
// option 1 or 2
void enter_option_codes(int option);
// on non-zero labels the prompts "ON ", zero "OFF".
void read_escape_sequence(int on);

// ---- code answers --------------------------------------------------------------
// chk_type for the first character of the answer: "A" 1 ... "K" 11, else 0.
int check_type_of(const char* answer);
// True when the answer ends the sequence: a blank first character, or no text.
bool answer_ends_sequence(const char* answer);
// The code bytes an answer adds: A<char>, D<decimal>, X<hex>, or the answer as
// it stands; a byte of value 0 adds nothing.
std::string answer_codes(const char* answer);
