// The pick list: geometry, keys, letter search, clicks and the saved screen.
#include "screen/picklist.h"

#include <string>
#include <vector>

#include "screen_fixture.h"

namespace {

using screen_test::ScreenTest;

// Each item is 27 characters ended by a NUL, and "~~" ends the list.
const char main_menu[] =
    "         Colors            \0"
    "         Printer           \0"
    "     Default Account       \0"
    "    Account Directories    \0"
    "     Check Printing        \0"
    "      Num Lock Key         \0"
    "          Exit             \0"
    "~~";

// Items start with digits, so digit keys can be checked for finding nothing here.
const char baud_list[] = " 9600 \0 4800 \0 2400 \0 1200 \0 600 \0 300 \0~~";

// A line list of the given items.
std::string list(const std::vector<std::string>& items) {
    std::string joined;
    // std::string(1, '\0') is needed because appending a "\0" literal adds no characters.
    for (const auto& item : items) joined += item + std::string(1, '\0');
    return joined + "~~";
}

// n short items "Item 1", "Item 2", ...
std::string numbered_items(int n) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
    return list(items);
}

class PickList : public ScreenTest {
protected:
    int run_main_menu(int save_under = 0) {
        // The frame's top-left corner is at row 2, column 20. The last two arguments are
        // save_under and page marks.
        return pick_list(2, 20, menu_bg, menu_fg, 3, menu_fg, 1, main_menu, " Setup   Menu ", menu_fg, save_under, 0);
    }
    // The frame's top-left corner is at row 3, column 10, under the title " Pick ".
    int run(const std::string& items, int save_under = 0, int page_marks = 0) {
        return pick_list(3, 10, menu_bg, menu_fg, 3, menu_fg, 1, items.c_str(), " Pick ", menu_fg, save_under,
                         page_marks);
    }
};

TEST_F(PickList, MainMenuIsDrawnAtItsPlace) {
    pc.key(key_esc);
    EXPECT_EQ(run_main_menu(), 0);
    const std::vector<std::string> expected = {
        "....................................",
        "..+======= Setup   Menu =======+....",
        "..|         Colors             |##..",
        "..|         Printer            |##..",
        "..|     Default Account        |##..",
        "..|    Account Directories     |##..",
        "..|     Check Printing         |##..",
        "..|      Num Lock Key          |##..",
        "..|          Exit              |##..",
        "..+=[Esc]======================+##..",
        "....##############################..",
        "....................................",
    };
    EXPECT_EQ(picture(1, 18, 12, 53), expected);
    // The highlight covers item 1's own 27 characters and nothing more.
    EXPECT_EQ(pc.attr(3, 21), 0x74);
    EXPECT_EQ(pc.attr(3, 47), 0x74);
    EXPECT_EQ(pc.attr(3, 48), 0x30);
    EXPECT_EQ(pc.attr(4, 21), 0x30);
}

TEST_F(PickList, ShortItemsMakeTheListTenWide) {
    pc.key(key_esc);
    // The inner area is the width plus one blank column: ten plus one gives eleven cells between
    // the frame bars.
    run(list({"ab", "abcd"}));
    const std::vector<std::string> expected = {
        "+=== Pick ==+..",
        "|ab         |##",
        "|abcd       |##",
        "+=[Esc]=====+##",
        "..#############",
    };
    EXPECT_EQ(picture(3, 10, 7, 24), expected);
}

TEST_F(PickList, PageMarksOnTheBottomRow) {
    pc.key(key_esc);
    // A 20-wide item gives a 21-cell inner area, enough for "[PgUp] [PgDn]" after "[Esc]" on the
    // bottom frame.
    run(list({std::string(20, 'x')}), 0, 1);
    EXPECT_EQ(picture(5, 10, 5, 33)[0], "+=[Esc]=[PgUp] [PgDn]=+#");
}

struct KeyCase {
    const char* name;
    int n;
    int first;  // current_item before the call
    std::vector<int> keys;
    int result;
    int current_after;
};

class PickListKeys : public PickList, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PickListKeys, EndsWithTheRightResult) {
    const KeyCase& c = GetParam();
    // current_item is read on entry and written on exit, so each case sets it first.
    current_item = c.first;
    for (int k : c.keys) pc.key(k);
    EXPECT_EQ(run(numbered_items(c.n)), c.result);
    EXPECT_EQ(current_item, c.current_after);
    EXPECT_TRUE(pc.script_done());
}

const int enter = key_enter;
// A starting item of 0 or past the end resets the highlight to 1, and Up and Down wrap. F-keys
// return their item number without moving current_item, and F-keys past the list accept the
// highlight. Unhandled keys such as PgUp, Home and Alt-H come back as they are, with current_item
// at the highlight. Esc returns 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PickListKeys,
    ::testing::Values(
        KeyCase{"EnterTakesTheFirstHighlight", 7, 3, {enter}, 3, 3},
        KeyCase{"ItemZeroHighlightsItemOne", 7, 0, {enter}, 1, 1},
        KeyCase{"ItemPastTheEndHighlightsItemOne", 7, 8, {enter}, 1, 1},
        KeyCase{"UpOnTheFirstWrapsToTheLast", 7, 1, {key_up, enter}, 7, 7},
        KeyCase{"DownOnTheLastWrapsToTheFirst", 7, 7, {key_down, enter}, 1, 1},
        KeyCase{"DownDownUp", 7, 1, {key_down, key_down, key_up, enter}, 2, 2},
        KeyCase{"LeftAndRightDoNothing", 7, 4, {key_left, key_right, enter}, 4, 4},
        KeyCase{"DigitsTabAndBlankDoNothing", 7, 2, {'5', key_tab, ' ', enter}, 2, 2},
        KeyCase{"Esc", 7, 4, {key_esc}, 0, 4},
        KeyCase{"F3AcceptsItemThree", 7, 1, {key_f3}, 3, 1},
        KeyCase{"F9BeyondTheListAcceptsTheHighlight", 7, 5, {key_f1 + 8}, 5, 5},
        KeyCase{"ShiftF1IsItemEleven", 12, 1, {key_shift_f1}, 11, 1},
        KeyCase{"ShiftF1BeyondTheListAcceptsTheHighlight", 7, 4, {key_shift_f1}, 4, 4},
        KeyCase{"FKeyAfterAMoveLeavesTheOldCurrentItem", 7, 1, {key_down, key_f1 + 5}, 6, 2},
        KeyCase{"PgUpIsHandedBack", 7, 1, {key_pgup}, key_pgup, 1},
        KeyCase{"HomeIsHandedBack", 7, 1, {key_home}, key_home, 1},
        KeyCase{"AltHIsHandedBack", 7, 2, {key_alt_h}, key_alt_h, 2},
        KeyCase{"AltF1IsHandedBack", 7, 2, {key_alt_f1}, key_alt_f1, 2},
        KeyCase{"AltXIsHandedBack", 7, 2, {key_down, key_alt_x}, key_alt_x, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickList, OnlyTheLastOfSeveralWaitingKeysCounts) {
    current_item = 3;
    // The batch's last key, Down, is the only one taken, so Esc is dropped and Enter accepts item
    // 4.
    pc.keys_at_once({key_esc, key_down});
    pc.key(enter);
    EXPECT_EQ(run(numbered_items(7)), 4);
}

TEST_F(PickList, MovingRedrawsBothItems) {
    current_item = 1;
    pc.keys({key_down, key_esc});
    run(numbered_items(3));
    // Item 1 on row 4 goes back to normal colours and item 2 on row 5 takes the highlight.
    EXPECT_EQ(pc.attr(4, 11), 0x30);
    EXPECT_EQ(pc.attr(5, 11), 0x74);
}

struct SearchCase {
    const char* name;
    const char* items;
    int first;
    std::vector<int> keys;
    int result;
};

class PickListSearch : public PickList, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(PickListSearch, FindsTheItem) {
    const SearchCase& c = GetParam();
    current_item = c.first;
    for (int k : c.keys) pc.key(k);
    pc.key(enter);
    EXPECT_EQ(pick_list(2, 20, menu_bg, menu_fg, 3, menu_fg, 1, c.items, nullptr, menu_fg, 0, 0), c.result);
}

// The search starts after the highlight and wraps. From item 1, 'c' passes Colors and stops at
// Check Printing (5), and a second 'c' wraps to Colors (1). Case does not matter, and a letter
// that finds nothing leaves the highlight in place.
INSTANTIATE_TEST_SUITE_P(
    Table, PickListSearch,
    ::testing::Values(SearchCase{"LowerCFindsCheckPrinting", main_menu, 1, {'c'}, 5},
                      SearchCase{"SecondCComesBackToColors", main_menu, 1, {'c', 'c'}, 1},
                      SearchCase{"LowerEFindsExit", main_menu, 1, {'e'}, 7},
                      SearchCase{"UpperEFindsExit", main_menu, 1, {'E'}, 7},
                      SearchCase{"ZFindsNothing", main_menu, 1, {'z'}, 1},
                      SearchCase{"SearchStartsAfterTheHighlight", main_menu, 3, {'a'}, 4},
                      SearchCase{"DigitsDoNothingInTheBaudList", baud_list, 3, {'9', '4'}, 3},
                      SearchCase{"UpperYFindsTheNine", baud_list, 3, {'Y'}, 1},
                      SearchCase{"UpperTFindsTheFour", baud_list, 1, {'T'}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClickCase {
    const char* name;
    int row, column;  // relative to the list's top-left corner (3, 10)
    int result;       // -1: dropped, the list then ends with Esc
};

class PickListClicks : public PickList, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PickListClicks, HitsItsZone) {
    const ClickCase& c = GetParam();
    // Four items, 20 wide: frame rows 3-8, columns 10-32.
    current_item = 1;
    pc.click(3 + c.row, 10 + c.column);
    // A dropped click leaves the list waiting, so Esc ends it with 0.
    if (c.result < 0) pc.key(key_esc);
    EXPECT_EQ(run(list({"Item one", "Item two", "Item three", std::string(20, 'x')}), 0, 1),
              c.result < 0 ? 0 : c.result);
    EXPECT_TRUE(pc.script_done());
}

// The four items occupy rows 4 to 7 and relative columns 1 to 21; the frame and shadow ignore
// clicks. On the bottom row Esc answers across columns 2 to 6, PgUp's zone covers 10 to 13 but not
// 9, and PgDn's includes 16 but not 20.
INSTANTIATE_TEST_SUITE_P(Table, PickListClicks,
                         ::testing::Values(ClickCase{"FirstInnerColumn", 2, 1, 2},
                                           ClickCase{"LastInnerColumn", 4, 21, 4},
                                           ClickCase{"LeftFrameEdge", 2, 0, -1},
                                           ClickCase{"RightFrameEdge", 2, 22, -1},
                                           ClickCase{"TopFrameRow", 0, 5, -1},
                                           ClickCase{"EscMarkStart", 5, 2, 0},
                                           ClickCase{"EscMarkEnd", 5, 6, 0},
                                           ClickCase{"BottomFrameBeforeEsc", 5, 1, -1},
                                           ClickCase{"POfPgUp", 5, 9, -1},
                                           ClickCase{"GOfPgUp", 5, 10, key_pgup},
                                           ClickCase{"BracketOfPgUp", 5, 13, key_pgup},
                                           ClickCase{"POfPgDn", 5, 16, key_pgdn},
                                           ClickCase{"BracketOfPgDn", 5, 20, -1},
                                           ClickCase{"Shadow", 6, 5, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickList, PageMarkClicksNeedPageMarks) {
    pc.click(3 + 3, 10 + 10).key(key_esc);
    // Without page marks the click is dropped and Esc ends the list with 0.
    EXPECT_EQ(run(list({std::string(20, 'x')}), 0, 0), 0);
    EXPECT_TRUE(pc.script_done());
}

TEST_F(PickList, ClickOnAnItemMovesTheHighlight) {
    current_item = 1;
    pc.click(5, 11);
    EXPECT_EQ(run(numbered_items(3)), 2);
    EXPECT_EQ(pc.attr(4, 11), 0x30);
    EXPECT_EQ(pc.attr(5, 11), 0x74);
    // The click returns item 2 and moves the highlight, but like an F-key it leaves current_item
    // unchanged.
    EXPECT_EQ(current_item, 1);
}

TEST_F(PickList, ClickWinsOverAKeyInTheSamePass) {
    current_item = 1;
    // The key and the click arrive before the list looks at either.
    pc.keys_at_once({key_down});
    pc.idle();
    pc.click(4, 11);
    pc.idle();
    // The click on item 1's row decides the result even though Down arrived in the same pass.
    EXPECT_EQ(run(numbered_items(3)), 1);
}

TEST_F(PickList, WithoutAMouseClicksDoNothing) {
    // A second headless PC without a mouse is installed. Clearing mouse_present and rerunning
    // mouse_start makes the list ignore the click, so Esc returns 0.
    platform::HeadlessPc no_mouse(3, false);
    platform::set_pc(&no_mouse);
    mouse_present = 0;
    mouse_start();
    no_mouse.click(4, 11).key(key_esc);
    EXPECT_EQ(run(numbered_items(3)), 0);
}

class PickListRestores : public PickList, public ::testing::WithParamInterface<KeyCase> {};

// Only the keys and result of each KeyCase are used here.
TEST_P(PickListRestores, TheScreenUnderTheList) {
    const KeyCase& c = GetParam();
    fill_pattern();
    const auto before = snapshot();
    current_item = 1;
    for (int k : c.keys) {
        if (k < 0) pc.click(-k / 100, -k % 100);
        else pc.key(k);
    }
    // Frame rows 3 to 6: a click on row 5 picks item 2, while column 13 of row 6 falls in the Esc
    // zone and column 27 in PgDn's. Every way out must restore the screen.
    EXPECT_EQ(run(list({std::string(20, 'x'), "abc"}), 1, 1), c.result);
    EXPECT_EQ(snapshot(), before);
}

// Clicks are written as -(row * 100 + column).
INSTANTIATE_TEST_SUITE_P(
    Table, PickListRestores,
    ::testing::Values(KeyCase{"Enter", 2, 1, {enter}, 1, 1}, KeyCase{"Esc", 2, 1, {key_esc}, 0, 1},
                      KeyCase{"FKey", 2, 1, {key_f2}, 2, 1}, KeyCase{"ExtendedKey", 2, 1, {key_alt_h}, key_alt_h, 1},
                      KeyCase{"ClickOnItem", 2, 1, {-(5 * 100 + 12)}, 2, 1},
                      KeyCase{"ClickOnEsc", 2, 1, {-(6 * 100 + 13)}, 0, 1},
                      KeyCase{"ClickOnPgDn", 2, 1, {-(6 * 100 + 27)}, key_pgdn, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickList, WithoutSaveUnderTheListStays) {
    pc.key(enter);
    run(numbered_items(2), 0);
    // With save_under 0 the list's text remains after it returns.
    EXPECT_EQ(pc.text(4, 11, 6), "Item 1");
}

}  // namespace
