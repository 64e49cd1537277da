// Reading the check printing answers: code prefixes and the cheque type letter.
#include <gtest/gtest.h>

#include <string>

#include "setup/checks.h"

namespace {

TEST(CodeAnswer, PrefixesGiveTheirBytes) {
    struct Row {
        const char* answer;  // as the four-wide field hands it back (capitals)
        std::string codes;
    };
    const Row rows[] = {
        {"X1B ", "\x1B"},
        {"D27 ", "\x1B"},
        {"A$  ", "$"},
        {"A   ", " "},                 // A alone adds a blank
        {"D300", std::string(1, 44)},  // modulo 256
        {"D-1 ", "\xFF"},
        {"27  ", "27  "},              // no prefix: the answer as it stands
        {"ESC ", "ESC "},
        {"D0  ", ""},                  // a zero byte cannot be held
        {"D256", ""},
        {"X0  ", ""},
        {"X00 ", ""},
        {"XG  ", ""},                  // no hex digit adds nothing
        {"X   ", ""},
        {"DAB ", ""},                  // no digit gives 0
        {"D 65", "A"},                 // leading blank skipped
        {"D12X", "\x0C"},              // digits up to the first other character
        {"D1 2", "\x01"},
        {"XFF ", "\xFF"},
        {"X-1 ", "\xFF"},
        {"X1 B", "\x01"},              // the fourth character is not read
        {"XA", "\n"},                  // a field shortened by deletions
        {"A", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(answer_codes(r.answer), r.codes) << r.answer;
}

TEST(CodeAnswer, BlankOrEmptyAnswerEndsTheSequence) {
    EXPECT_TRUE(answer_ends_sequence("    "));
    EXPECT_TRUE(answer_ends_sequence(" X1B"));
    EXPECT_TRUE(answer_ends_sequence(""));
    EXPECT_FALSE(answer_ends_sequence("X1B "));
}

TEST(CheckType, LetterGivesItsNumber) {
    struct Row {
        const char* answer;
        int type;
    };
    const Row rows[] = {{"A   ", 1}, {"B   ", 2}, {"K   ", 11}, {"L   ", 0},
                        {"5   ", 0}, {"    ", 0}, {"  ", 0},     {"a   ", 0}};
    for (const Row& r : rows) EXPECT_EQ(check_type_of(r.answer), r.type) << r.answer;
}

}  // namespace
