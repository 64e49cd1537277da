// The Default Account screen: lists the account files ("*.db" in the current
// directory) and stores the file name of the chosen one as the default
// account. The table is rebuilt from the directory on every visit.
#include "setup/account.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/pc.h"
#include "screen/boxes.h"
#include "screen/picklist.h"
#include "screen/screen.h"
#include "setup/screens.h"
#include "setup/settings.h"

bool is_account_name(const std::string& dos_name) {
    const std::size_t dot = dos_name.find('.');
    if (dot == std::string::npos || dot < 1 || dot > 8 || dos_name.substr(dot) != ".DB") return false;
    return std::all_of(dos_name.begin(), dos_name.begin() + static_cast<std::ptrdiff_t>(dot), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return std::isdigit(u) || std::isupper(u) || (c != '\0' && std::strchr("!#$%&'()-@^_`{}", c) != nullptr);
    });
}

std::vector<std::string> find_accounts() {
    // Find-first / find-next gives DOS names, upper case and in name order;
    // names beyond the table are not kept anywhere. A name the list cannot
    // show takes no place in the table.
    std::vector<std::string> accounts;
    for (const auto& found : platform::pc().dos_find(".", "*.db")) {
        if (static_cast<int>(accounts.size()) == max_accounts) break;
        if (is_account_name(found.dos_name)) accounts.push_back(found.dos_name);
    }
    return accounts;
}

std::string account_item(const std::string& file_name) {
    std::string item = file_name.substr(0, file_name.find('.'));
    item.resize(account_item_width, ' ');
    return item;
}

std::string account_items(const std::vector<std::string>& accounts) {
    std::string items;
    for (const auto& account : accounts) {
        items += account_item(account);
        items += '\0';
    }
    return items + "~~";
}

void default_account_screen() {
    current_item = 1;
    draw_box(1, 1, 25, 80, screen_bg, frame_double, screen_fg, 0);

    const std::vector<std::string> accounts = find_accounts();
    if (accounts.empty()) {
        static constexpr char no_accounts[] =
            "   There are NO accounts in the\0"
            "            database           \0"
            "Select CREATE in the Vantry\0"
            "~~";
        show_lines_box(7, 8, info_bg, frame_mixed, info_fg, info_fg, 1, no_accounts, nullptr, 0);
        strike_enter_box(20, 20);
        return;
    }

    const std::string items = account_items(accounts);
    put_text(2, 10, 0x1000, 0x0700, "Please select the default account.");
    const int k = pick_list(4, 20, menu_bg, menu_fg, frame_mixed, menu_fg, 1, items.c_str(), " Default Account ",
                            menu_fg, 0, 0);
    if (k >= 1 && k <= static_cast<int>(accounts.size())) {
        // A DOS name has at most 12 characters, so it always fits with its NUL;
        // no tail of a longer earlier name is left behind it.
        const std::string& name = accounts[k - 1];
        std::memset(settings.def_acct, 0, sizeof settings.def_acct);
        std::memcpy(settings.def_acct, name.data(), std::min(name.size(), sizeof settings.def_acct - 1));
    }

    save_settings();
    strike_enter_box(20, 20);
}
