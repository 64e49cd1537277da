// The Default Account screen on the headless PC: which files are accounts,
// the items they give, what is stored, and the box when there are none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/screen.h"
#include "setup/account.h"
#include "setup/screens.h"
#include "setup/tests/screen_fixture.h"

namespace {

class AccountTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        start_with(sample_record());  // def_acct "OLD.DB"
    }

    // The items drawn in the list, one row each from row 5, column 21.
    std::vector<std::string> shown_items(int n) const {
        std::vector<std::string> items;
        for (int i = 1; i <= n; ++i) items.push_back(pc.text(4 + i, 21, 20));
        return items;
    }
};

TEST(AccountItems, NameUpToTheDotPaddedToTwenty) {
    EXPECT_EQ(account_item("HOME.DB"), "HOME                ");
    EXPECT_EQ(account_item("ABCDEFGH.DB"), "ABCDEFGH            ");
    EXPECT_EQ(account_item("A.DB"), "A                   ");
    EXPECT_EQ(account_items({"HOME.DB", "SHOP.DB"}),
              std::string("HOME                \0SHOP                \0~~", 44));
}

TEST_F(AccountTest, OnlyNamesWithExtensionDbAreAccounts) {
    for (const char* name : {"shop.db", "HOME.DB", "NOTES.TXT", "X.DBB", "Y.D", "Z", "toolongname.db", "a b.db"})
        write_file(name);
    std::filesystem::create_directory(dir_ / "dir.db");  // every attribute is admitted
    EXPECT_EQ(find_accounts(), (std::vector<std::string>{"DIR.DB", "HOME.DB", "SHOP.DB"}));
}

TEST_F(AccountTest, ChoosingShopStoresItsFullName) {
    for (const char* name : {"HOME.DB", "SHOP.DB", "NOTES.TXT"}) write_file(name);
    pc.keys({key_down});
    EXPECT_FALSE(run(default_account_screen));
    EXPECT_EQ(pc.text(2, 10, 34), "Please select the default account.");
    EXPECT_EQ(pc.attr(2, 10), 0x17);
    EXPECT_EQ(pc.text(4, 24, 17), " Default Account ");
    EXPECT_EQ(shown_items(2), (std::vector<std::string>{"HOME                ", "SHOP                "}));
    EXPECT_EQ(pc.text(7, 22, 5), "[Esc]");  // two items: the list ends on row 7

    start_with(sample_record());
    pc.keys({key_down, key_enter, key_enter});
    ASSERT_TRUE(run(default_account_screen));
    const SettingsRecord r = file_record();
    EXPECT_EQ(std::string(r.def_acct, sizeof r.def_acct), std::string("SHOP.DB\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    SettingsRecord want = sample_record();
    std::memcpy(want.def_acct, r.def_acct, sizeof r.def_acct);
    EXPECT_TRUE(same(r, want));  // nothing else changes
}

TEST_F(AccountTest, EscKeepsTheAccountAndStillSaves) {
    write_file("HOME.DB");
    write_file("setup.dbt");  // emptied: only a save brings the record back
    pc.keys({key_esc});
    EXPECT_FALSE(run(default_account_screen));  // waits in the notice
    EXPECT_EQ(pc.text(21, 23, 24), "Strike ENTER to continue");
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(AccountTest, NoAccountsShowsTheBoxAndWritesNothing) {
    write_file("NOTES.TXT");
    write_file("X.DBB");
    const int writes = pc.calls(platform::FileCall::write);
    EXPECT_FALSE(run(default_account_screen));
    EXPECT_EQ(pc.text(8, 9, 31), "   There are NO accounts in the");
    EXPECT_EQ(pc.text(9, 9, 31), "            database           ");
    EXPECT_EQ(pc.text(10, 9, 27), "Select CREATE in the Vantry");
    EXPECT_EQ(pc.text(21, 23, 24), "Strike ENTER to continue");

    pc.keys({key_enter});
    ASSERT_TRUE(run(default_account_screen));
    EXPECT_EQ(pc.calls(platform::FileCall::write), writes);
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(AccountTest, SecondVisitShowsOnlyTheCurrentFiles) {
    write_file("LONGNAME.DB");
    write_file("MID.DB");
    EXPECT_FALSE(run(default_account_screen));
    EXPECT_EQ(shown_items(2), (std::vector<std::string>{"LONGNAME            ", "MID                 "}));

    std::filesystem::remove(dir_ / "LONGNAME.DB");
    write_file("AB.DB");
    EXPECT_FALSE(run(default_account_screen));
    EXPECT_EQ(shown_items(2), (std::vector<std::string>{"AB                  ", "MID                 "}));
    EXPECT_EQ(pc.text(7, 22, 5), "[Esc]");
}

TEST_F(AccountTest, OnlyTheFirstFifteenAreListed) {
    for (char c = 'A'; c <= 'Q'; ++c) write_file(std::string(1, c) + ".DB");  // 17 files
    const std::vector<std::string> accounts = find_accounts();
    ASSERT_EQ(accounts.size(), 15u);
    EXPECT_EQ(accounts.front(), "A.DB");
    EXPECT_EQ(accounts.back(), "O.DB");

    // The last item is O, on row 19, and the frame closes on row 20.
    EXPECT_FALSE(run(default_account_screen));
    EXPECT_EQ(pc.text(19, 21, 20), "O                   ");
    EXPECT_EQ(pc.text(20, 22, 5), "[Esc]");

    start_with(sample_record());
    pc.keys({key_up, key_enter, key_enter});  // Up from the first item wraps to the last
    ASSERT_TRUE(run(default_account_screen));
    EXPECT_STREQ(file_record().def_acct, "O.DB");
}

TEST(AccountNames, DosNamesOfAccountsAndNoTilde) {
    for (const char* name : {"HOME.DB", "A.DB", "ABCDEFGH.DB", "{X}.DB", "1-2_3.DB", "!#$%&'().DB", "@^`.DB"})
        EXPECT_TRUE(is_account_name(name)) << name;
    for (const char* name : {"A~B.DB", "~.DB", "HOME~1.DB", "home.db", "HOME.DBB", "HOME", ".DB", "ABCDEFGHI.DB",
                             "A B.DB", "A.B.DB", "HOME.TXT"})
        EXPECT_FALSE(is_account_name(name)) << name;
}

// A pick list's items end at the first "~": such a name would hide every
// account listed after it and be stored itself.
TEST_F(AccountTest, NamesHoldingATildeAreLeftOut) {
    for (const char* name : {"a~b.db", "home.db", "zed.db", "~.db"}) write_file(name);
    EXPECT_EQ(find_accounts(), (std::vector<std::string>{"HOME.DB", "ZED.DB"}));

    pc.keys({key_down, key_enter, key_enter});
    ASSERT_TRUE(run(default_account_screen));
    EXPECT_EQ(shown_items(2), (std::vector<std::string>{"HOME                ", "ZED                 "}));
    EXPECT_EQ(pc.text(7, 22, 5), "[Esc]");
    EXPECT_STREQ(file_record().def_acct, "ZED.DB");
}

TEST_F(AccountTest, TildeNamesTakeNoPlaceInTheTable) {
    for (char c = 'A'; c <= 'O'; ++c) write_file(std::string(1, c) + ".DB");  // 15 accounts
    write_file("A~1.DB");  // sorts among them
    const std::vector<std::string> accounts = find_accounts();
    ASSERT_EQ(accounts.size(), 15u);
    EXPECT_EQ(accounts.back(), "O.DB");
}

}  // namespace
