// The account table and pick-list items of the Default Account screen, open to tests.
#pragma once

#include <string>
#include <vector>

inline constexpr int max_accounts = 15;
inline constexpr int account_item_width = 20;

// True for the name of an account file as the directory search gives it:
// one to eight characters a DOS name takes, then ".DB", in upper case, and no
// "~" (a pick list's items end at the first one).
bool is_account_name(const std::string& dos_name);

// The account files of the current directory: the DOS names of "*.db" that
// are account names, in name order, at most max_accounts of them.
std::vector<std::string> find_accounts();

// The pick-list item of an account: its name up to the first ".", padded
// with blanks to account_item_width characters.
std::string account_item(const std::string& file_name);

// The items of all accounts as a line list ended by "~~".
std::string account_items(const std::vector<std::string>& accounts);
