// The Colours screen on the headless PC: keys to stored pairs, the ring of
// stages, what is drawn where, and the save on the way out.
#include <gtest/gtest.h>

#include "screen/screen.h"
#include "setup/screens.h"
#include "setup/tests/screen_fixture.h"

namespace {

class ColoursTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        start_with(sample_record());
        mouse_present = mouse_buttons = mouse_x = mouse_y = 0;
        mouse_start();
    }
};

struct KeyPairRow {
    int key;
    std::uint16_t back, fore;
};

// Every colour key, with the pair it must store.
const KeyPairRow colour_rows[] = {
    {0x23B, 0x4000, 0x0700}, {0x23C, 0x1000, 0x0700}, {0x23D, 0x2000, 0x0700}, {0x23E, 0x3000, 0x0700},
    {0x23F, 0x5000, 0x0700}, {0x240, 0x6000, 0x0700}, {0x241, 0x7000, 0x0000}, {0x242, 0x0000, 0x0700},
    {0x243, 0x1000, 0x0E00}, {0x254, 0x4000, 0x0000}, {0x255, 0x1000, 0x0000}, {0x256, 0x2000, 0x0000},
    {0x257, 0x3000, 0x0000}, {0x258, 0x5000, 0x0000}, {0x259, 0x6000, 0x0000}, {0x25A, 0x6000, 0x0E00},
    {0x25B, 0x1000, 0x0B00}, {0x25C, 0x3000, 0x0100}, {0x25E, 0x4000, 0x0F00}, {0x25F, 0x1000, 0x0F00},
    {0x260, 0x2000, 0x0F00}, {0x261, 0x3000, 0x0F00}, {0x262, 0x5000, 0x0F00}, {0x263, 0x6000, 0x0F00},
    {0x264, 0x0000, 0x0F00},
};

TEST_F(ColoursTest, EveryColourKeyStoresItsPairInTheStageBeingSet) {
    for (const auto& row : colour_rows) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << row.key);
        start_with(sample_record());
        pc.keys({key_enter, key_enter, row.key, key_enter, key_enter, key_enter});
        ASSERT_TRUE(run(colours_screen));
        SettingsRecord want = sample_record();
        want.info_bg = row.back;
        want.info_fg = row.fore;
        EXPECT_TRUE(same(file_record(), want));
    }
}

// A click on a sample box acts as its key, in every stage: any cell of the box,
// frame and labels included.
TEST_F(ColoursTest, ClickOnASampleBoxActsAsItsKey) {
    struct Box {
        int top, left;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 9; ++i) boxes.push_back({14, 2 + 6 * i});
    for (int i = 0; i < 9; ++i) boxes.push_back({18, 2 + 6 * i});
    for (int i = 0; i < 7; ++i) boxes.push_back({22, 2 + 6 * i});
    std::uint16_t SettingsRecord::*const pairs[4][2] = {{&SettingsRecord::screen_bg, &SettingsRecord::screen_fg},
                                                        {&SettingsRecord::menu_bg, &SettingsRecord::menu_fg},
                                                        {&SettingsRecord::info_bg, &SettingsRecord::info_fg},
                                                        {&SettingsRecord::help_bg, &SettingsRecord::help_fg}};
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        for (int stage = 0; stage < 4; ++stage) {
            // The corners and the label, in turn.
            const int cells[3][2] = {{0, 0}, {2, 3}, {1, 1}};
            const int* cell = cells[(k + static_cast<std::size_t>(stage)) % 3];
            SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << colour_rows[k].key << std::dec << " in stage "
                                            << stage << " at row " << boxes[k].top + cell[0] << ", column "
                                            << boxes[k].left + cell[1]);
            start_with(sample_record());
            for (int i = 0; i < stage; ++i) pc.key(key_enter);
            pc.click(boxes[k].top + cell[0], boxes[k].left + cell[1]);
            for (int i = stage; i < 4; ++i) pc.key(key_enter);
            pc.key(key_enter);  // the notice
            ASSERT_TRUE(run(colours_screen));
            SettingsRecord want = sample_record();
            want.*pairs[stage][0] = colour_rows[k].back;
            want.*pairs[stage][1] = colour_rows[k].fore;
            EXPECT_TRUE(same(file_record(), want));
        }
    }
}

TEST_F(ColoursTest, ClicksBesideTheSampleBoxesDoNothing) {
    // Between boxes, between the legend's rows, past the last Ctrl box, on the
    // targets and the prompt; a right-button click on a box.
    pc.click(15, 6).click(15, 7).click(17, 3).click(21, 10).click(25, 3).click(23, 45).click(14, 56)
        .click(6, 4).click(2, 55).click(15, 1).click(15, 3, 2);
    EXPECT_FALSE(run(colours_screen));
    EXPECT_TRUE(pc.script_done());
    EXPECT_TRUE(same(settings, sample_record()));
    EXPECT_EQ(pc.text(2, 50, 17), "Select BACKGROUND");
    // Keys still work after them, and a click among keys keeps its place.
    pc.keys({key_enter}).click(14, 2).key(key_enter).click(22, 38).keys({key_enter, key_enter, key_enter});
    ASSERT_TRUE(run(colours_screen));
    EXPECT_EQ(file_record().menu_bg, 0x4000);  // F1
    EXPECT_EQ(file_record().info_bg, 0x0000);  // Ctrl-F7
    EXPECT_EQ(file_record().info_fg, 0x0F00);
}

TEST_F(ColoursTest, EnterFourTimesLeavesTheRecordUnchangedAndSavesIt) {
    // An emptied file shows the save: the record comes back whole.
    write_file("setup.dbt");
    pc.keys({key_enter, key_enter, key_enter, key_enter});
    EXPECT_FALSE(run(colours_screen));  // waits in the notice
    EXPECT_EQ(pc.text(21, 48, 24), "Strike ENTER to continue");
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(ColoursTest, TabCountsAsEnterAndTheNoticeEndsTheScreen) {
    pc.keys({key_tab, key_tab, key_tab, key_tab, key_enter});
    ASSERT_TRUE(run(colours_screen));
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(ColoursTest, UpInBackgroundWrapsToHelp) {
    pc.keys({key_up});
    EXPECT_FALSE(run(colours_screen));
    EXPECT_EQ(pc.text(8, 50, 11), "Select HELP");
    // The BACKGROUND prompt is gone, blanked in the stored screen background.
    EXPECT_EQ(pc.text(2, 50, 18), std::string(18, ' '));
    EXPECT_EQ(pc.attr(2, 50), 0x10);

    pc.keys({key_up, key_enter, key_enter});
    ASSERT_TRUE(run(colours_screen));
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(ColoursTest, ShiftTabGoesBackOneStage) {
    pc.keys({key_enter, key_enter, key_shift_tab});
    EXPECT_FALSE(run(colours_screen));
    EXPECT_EQ(pc.text(7, 5, 12), "Select MENUS");
}

TEST_F(ColoursTest, UpAfterAChangeKeepsIt) {
    // HELP gets F1, then Up back to BOXES and forwards again: the change stays.
    pc.keys({key_up, key_f1, key_up, key_enter, key_enter, key_enter});
    ASSERT_TRUE(run(colours_screen));
    EXPECT_EQ(file_record().help_bg, 0x4000);
    EXPECT_EQ(file_record().help_fg, 0x0700);
}

TEST_F(ColoursTest, F3InMenusStoresGreenAndGreyAtOnce) {
    pc.keys({key_enter, key_f3});
    EXPECT_FALSE(run(colours_screen));
    EXPECT_EQ(settings.menu_bg, 0x2000);
    EXPECT_EQ(settings.menu_fg, 0x0700);
    // The MENUS sample is drawn light grey on green straight away.
    EXPECT_EQ(pc.text(6, 4, 15), "Color for MENUS");
    EXPECT_EQ(pc.attr(6, 4), 0x27);
    EXPECT_EQ(pc.attr(3, 3), 0x27);
    // The prompt blinks bright white on the candidate background.
    EXPECT_EQ(pc.attr(7, 5), 0xAF);
    // The running program's own colours do not change.
    EXPECT_EQ(menu_bg, 0x3000);

    start_with(sample_record());
    pc.keys({key_enter, key_f3, key_enter, key_enter, key_enter, key_enter});
    ASSERT_TRUE(run(colours_screen));
    EXPECT_EQ(file_record().menu_bg, 0x2000);
    EXPECT_EQ(file_record().menu_fg, 0x0700);
}

TEST_F(ColoursTest, KeysThatAreNotColourKeysChangeNothing) {
    // Esc, Down, letters, F10, Shift-F10, Ctrl-F8 to Ctrl-F10, Alt-F1.
    pc.keys({key_esc, key_down, 'a', 'Q', key_f10, 0x25D, 0x265, 0x266, 0x267, key_alt_f1});
    EXPECT_FALSE(run(colours_screen));
    EXPECT_TRUE(same(settings, sample_record()));
    EXPECT_EQ(pc.text(2, 50, 17), "Select BACKGROUND");

    pc.keys({key_enter, key_enter, key_enter, key_enter, key_enter});
    ASSERT_TRUE(run(colours_screen));
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(ColoursTest, BackgroundStageShowsTheCandidateOverTheUpperHalf) {
    pc.keys({key_f1 + 7});  // F8
    EXPECT_FALSE(run(colours_screen));
    EXPECT_EQ(settings.screen_bg, 0x0000);
    EXPECT_EQ(settings.screen_fg, 0x0700);
    EXPECT_EQ(pc.text(2, 20, 28), "Color for BACKGROUND DISPLAY");
    EXPECT_EQ(pc.attr(2, 20), 0x07);
    EXPECT_EQ(pc.attr(13, 70), 0x07);  // bottom frame row of the target
    // The three samples keep their own colours on top of it.
    EXPECT_EQ(pc.attr(6, 27), 0x4F);
    EXPECT_EQ(pc.attr(6, 49), 0x60);
    EXPECT_EQ(pc.text(7, 49, 13), "  HELP Boxes ");
}

TEST_F(ColoursTest, OnlyTheFirstClearUsesTheRunningColours) {
    // As on a monochrome adapter: the running colours differ from the record's.
    screen_bg = 0x0000;
    screen_fg = 0x0700;
    EXPECT_FALSE(run(colours_screen));
    EXPECT_EQ(pc.attr(25, 80), 0x07);
    EXPECT_EQ(pc.attr(1, 1), 0x1E);  // the BACKGROUND target in the record's pair
    EXPECT_EQ(pc.attr(2, 20), 0x1E);
}

TEST_F(ColoursTest, LegendShowsEveryKeyInItsPair) {
    EXPECT_FALSE(run(colours_screen));
    // Row 1: F1 red/grey at x = 2, F9 blue/yellow at x = 50.
    EXPECT_EQ(pc.text(15, 3, 2), "F1");
    EXPECT_EQ(pc.attr(15, 3), 0x47);
    EXPECT_EQ(pc.attr(14, 2), 0x47);
    EXPECT_EQ(pc.text(15, 51, 2), "F9");
    EXPECT_EQ(pc.attr(16, 53), 0x1E);
    // Row 2: "SH" on the top border, the number below.
    EXPECT_EQ(pc.text(18, 45, 2), "SH");
    EXPECT_EQ(pc.text(19, 45, 2), "F8");
    EXPECT_EQ(pc.attr(19, 45), 0x1B);
    // Row 3: Ctrl-F1 to Ctrl-F7, nothing after x = 38.
    EXPECT_EQ(pc.text(22, 3, 2), "CT");
    EXPECT_EQ(pc.text(23, 39, 2), "F7");
    EXPECT_EQ(pc.attr(23, 39), 0x0F);
    EXPECT_EQ(pc.text(23, 45, 2), "  ");
}

}  // namespace
