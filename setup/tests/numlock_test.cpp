// The Num Lock screen on the headless PC: the answer to the stored byte,
// however the question was left, and what the screen shows.
#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "setup/screens.h"
#include "setup/tests/screen_fixture.h"

namespace {

using NumLockTest = ScreenTest;

struct AnswerRow {
    const char* name;
    std::vector<int> keys;
    std::uint8_t before, after;
};

const AnswerRow answer_rows[] = {
    {"y then Enter", {'y', key_enter}, 0, 1},
    {"Enter alone", {key_enter}, 1, 0},
    {"Y then Esc", {'Y', key_esc}, 0, 1},
    {"Esc alone", {key_esc}, 1, 0},
    {"blank over the N", {' ', key_enter}, 1, 0},
    {"n then Enter", {'n', key_enter}, 1, 0},
    {"y then Tab", {'y', key_tab}, 0, 1},
    {"y then F10", {'y', key_f10}, 0, 1},
    {"y then ALT-X", {'y', key_alt_x}, 0, 1},
    {"y typed second", {key_right, 'y', key_enter}, 1, 0},
    {"Del, then y", {key_del, 'y', key_enter}, 0, 1},
};

TEST_F(NumLockTest, FirstCharacterOfTheAnswerDecides) {
    for (const auto& row : answer_rows) {
        SCOPED_TRACE(row.name);
        SettingsRecord before = sample_record();  // its reserved byte 1253 is 0xA5
        before.num_lock_on = row.before;
        start_with(before);
        for (int k : row.keys) pc.key(k);
        ASSERT_TRUE(run(num_lock_screen));  // no notice: the screen returns at once
        SettingsRecord want = before;
        want.num_lock_on = row.after;
        EXPECT_TRUE(same(file_record(), want));
        EXPECT_TRUE(pc.script_done());
    }
}

TEST_F(NumLockTest, WarningAndQuestionStartingFromN) {
    SettingsRecord before = sample_record();
    before.num_lock_on = 1;  // not shown: the answer always starts from N
    start_with(before);
    EXPECT_FALSE(run(num_lock_screen));
    EXPECT_EQ(pc.text(8, 9, 37), "                      Num Lock ON/OFF");
    EXPECT_EQ(pc.text(9, 9, 60), " Warning! Some XT's with AT enhanced keyboards have problems");
    EXPECT_EQ(pc.text(12, 9, 26), " setting the Num Lock key.");
    EXPECT_EQ(pc.attr(9, 9), 0x4F);  // the info colours
    EXPECT_EQ(pc.text(20, 3, 61), "Turn on Num Lock when a NUMERIC ONLY field is selected [N]/Y?");
    EXPECT_EQ(pc.text(20, 65, 3), "N  ");
}

TEST_F(NumLockTest, TheFieldIsGoneAfterwards) {
    start_with(sample_record());
    pc.keys({key_enter});
    ASSERT_TRUE(run(num_lock_screen));
    // The screen under the field is restored: the frame of the full screen at row 20.
    EXPECT_EQ(pc.text(20, 3, 20), std::string(20, ' '));
}

}  // namespace
