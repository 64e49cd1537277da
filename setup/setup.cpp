// The program `setup`: start-up (screen, settings, colour set, critical-error
// handler, cursor, mouse), the " Setup   Menu " loop that reloads the record
// after every choice and runs the chosen screen or the item's help, and the
// shut-down that writes the record back and leaves the screen as it was.
#include "setup/setup.h"

#include <string>

#include "platform/pc.h"
#include "screen/banner.h"
#include "screen/boxes.h"
#include "screen/criterr.h"
#include "screen/help.h"
#include "screen/picklist.h"
#include "screen/screen.h"
#include "setup/screens.h"
#include "setup/settings.h"

namespace {

// Seven items of 27 characters each.
constexpr char menu_items[] =
    "         Colors            \0"
    "         Printer           \0"
    "     Default Account       \0"
    "    Account Directories    \0"
    "     Check Printing        \0"
    "      Num Lock Key         \0"
    "          Exit             \0"
    "~~";
constexpr int exit_item = 7;

constexpr const char* help_keys[exit_item] = {
    "set_colors", "set_printer", "set_def_acct", "set_acct_dirs", "set_chk_print", "set_num_lock", "set_exit",
};

void (*const screens[exit_item - 1])() = {
    colours_screen, printer_screen, default_account_screen, account_dirs_screen, check_printing_screen,
    num_lock_screen,
};

void choose_adapter() {
    const bool mono = platform::pc().video_mode() == 7;
    video_segment = mono ? 0xB000 : 0xB800;
    label_fg = mono ? 0x0700 : 0x0000;
    alert_fg = mono ? 0x0F00 : 0x0700;
    set_fixed_attributes();
}

void fill_colour_set() {
    if (platform::pc().video_mode() == 7) {
        screen_bg = 0x0000, screen_fg = 0x0700;
        menu_bg = 0x7000, menu_fg = 0x0000;
        info_bg = 0x7000, info_fg = 0x0000;
        help_bg = 0x7000, help_fg = 0x0000;
        return;
    }
    screen_bg = settings.screen_bg, screen_fg = settings.screen_fg;
    menu_bg = settings.menu_bg, menu_fg = settings.menu_fg;
    info_bg = settings.info_bg, info_fg = settings.info_fg;
    help_bg = settings.help_bg, help_fg = settings.help_fg;
}

void start_up() {
    // A fresh record and colour set, as a new process has them.
    settings = SettingsRecord{};
    screen_bg = screen_fg = menu_bg = menu_fg = info_bg = info_fg = 0;
    // Help opened from an error box before the colour set is filled must
    // not come out black on black.
    help_bg = 0x7000, help_fg = 0x0000;
    printer_port_setting = &settings.printer_port;

    current_item = 1;
    choose_adapter();
    load_settings();
    fill_colour_set();
    platform::pc().set_critical_handler(critical_error_handler);
    set_cursor_visible(0);
    mouse_start();
    please_wait(1);
}

void main_loop() {
    for (bool leave = false; !leave;) {
        draw_box(1, 1, 25, 80, screen_bg, frame_double, screen_fg, 0);
        file_banner(20, 35, screen_bg, screen_fg, "setup.dbt");
        int choice = pick_list(2, 20, menu_bg, menu_fg, frame_mixed, menu_fg, 1, menu_items, " Setup   Menu ",
                               menu_fg, 0, 0);
        reload_settings();
        if (choice >= 1 && choice < exit_item) screens[choice - 1]();
        else if (choice == key_alt_h || choice == key_alt_f1) main_menu_help(current_item);
        else if (choice == exit_item || choice == 0 || choice == key_alt_x) leave = true;
    }
}

// "sorted.dbb" in the current directory, found as DOS would find it.
void delete_sorted_file() {
    auto& pc = platform::pc();
    if (pc.dos_exists("sorted.dbb")) {
        pc.dos_delete("sorted.dbb");
        return;
    }
    auto found = pc.dos_find("", "sorted.dbb");
    if (!found.empty() && !found.front().directory) pc.dos_delete(found.front().host_path);
}

void shut_down() {
    save_settings();
    platform::pc().restore_video_mode();
    mouse_stop();
    delete_sorted_file();
    set_cursor_visible(1);
}

}  // namespace

void main_menu_help(int item) {
    if (item < 1 || item > exit_item) return;
    show_help(help_keys[item - 1], 1, help_bg, help_fg, 0, 1, 1);
}

int run_setup() {
    start_up();
    main_loop();
    shut_down();
    return 0;
}
