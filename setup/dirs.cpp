// The Account Directories screen: fifteen slots of the settings record, each
// a DOS directory path with an optional ";" comment, edited one after the
// other. F2 tests the directories and makes missing ones, F3 opens a command
// shell, F1 or ALT-X commits, Esc abandons.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc.h"
#include "screen/boxes.h"
#include "screen/field.h"
#include "screen/help.h"
#include "screen/screen.h"
#include "setup/dirs.h"
#include "setup/screens.h"
#include "setup/settings.h"

int last_key;

namespace {

constexpr int first_slot_row = 5;
constexpr int label_column = 3;
constexpr int field_column = 11;
constexpr int slot_flags = show_value | force_upper | auto_exit;

const char command_lines[] =
    " F1  = Commit your changes\0"
    " F2  = Verify/Create Directories\0"
    " F3  = Go to Dos \0"
    " ESC = Abort, discarding changes \0"
    "~~";

std::string slot_label(int slot) {
    char label[16];
    std::snprintf(label, sizeof label, "Dir %3.2d", slot + 1);
    return label;
}

void go_to_dos() {
    clear_screen();
    platform::pc().restore_video_mode();
    set_cursor_visible(1);
    // The shell inherits it; it stays set for the rest of the run.
    ::setenv("PROMPT", "Exit to Return-$p$g", 1);
    // A Unix shell has no EXIT command of its own: say how to come back.
    std::fputs("Type exit to return to setup.\n", stdout);
    std::fflush(stdout);
    platform::SpawnResult run = platform::pc().run_shell();
    if (run.error == ENOMEM)
        error_box(12, 20, "Command.com: Not enough memory available to run", "out_mem");
    else if (run.error == ENOENT)
        error_box(12, 20, "Could not find command.com", "no_command_com");
    else if (run.error != 0)
        report_internal_error(795, run.error);
    set_cursor_visible(0);
    draw_dirs_screen();
}

// Asks whether to make the missing directory of `slot`, and makes it level by level.
void offer_creation(const char* slot) {
    std::string question = "Would you like to create " + shown_path(slot) + " [Y/N] ";
    char answer[4] = "";
    last_key = edit_field(20, 3, question.c_str(), menu_fg, menu_bg, 3, menu_fg, answer, force_upper, 1, 1, 1);
    if (answer[0] != 'Y') return;

    std::string target = creation_target(slot);
    if (target.find("\\\\") != std::string::npos || target.find('/') != std::string::npos)
        error_box(20, 10, (target + " directory is incorrect for dos").c_str(), "no_dir_pth");
    for (const std::string& level : creation_levels(target)) {
        if (dos_directory_exists(level)) continue;
        if (!make_dos_directory(level))
            error_box(20, 5, (level + " directory is incorrect OR drive specified does not exist").c_str(),
                      "no_dir_pth");
    }
}

// The edited slot's row, in the screen colours, as a commit would store the
// slot: the field came back over the older text, which must not show through.
void show_slot(int slot) {
    char committed[dir_slot_size];
    std::memcpy(committed, settings.acct_dir[slot], dir_slot_size);
    commit_slot(committed);
    // The field's 60 columns and the one a backslash put in front of a full field reaches.
    committed[dir_field_width + 1] = '\0';
    put_text(slot + first_slot_row, field_column, screen_bg, screen_fg, committed);
}

}  // namespace

void draw_dirs_screen() {
    draw_box(1, 1, 25, 80, screen_bg, frame_double, screen_fg, 0);
    show_lines_box(20, 30, menu_bg, frame_mixed, menu_fg, menu_fg, 0, command_lines, " Commands ", menu_fg);
    put_text(2, 17, screen_bg, screen_fg, "Setup Directories for your Accounts");
    put_text(3, 9, screen_bg, screen_fg, "Example   C:\\account\\check1  ;comments after semicolon");
    for (int i = 0; i < dir_slots; ++i)
        edit_field(i + first_slot_row, label_column, slot_label(i).c_str(), screen_fg, screen_bg, dir_field_width,
                   screen_fg, settings.acct_dir[i], slot_flags, 0, 0, 1);
}

void verify_dirs() {
    bool missing = false;
    for (int i = 0; i < dir_slots; ++i) {
        const char* slot = settings.acct_dir[i];
        if (slot_is_empty(slot)) continue;
        std::string dir = directory_part(slot);
        if (dos_directory_exists(dir)) continue;
        missing = true;
        error_box(20, 3, (cut_at_double_blank(dir) + "  does not exist      ").c_str(), "no_dir");
        offer_creation(slot);
    }
    if (!missing) {
        char answer[4] = "";
        last_key = edit_field(20, 3, " Directories have been verified and there were no errors ", help_fg, help_bg, 3,
                              help_fg, answer, force_upper, 1, 1, 1);
    }
}

void account_dirs_screen() {
    // A slot read from the file may lack its NUL; the field and the screen read up to it.
    for (auto& slot : settings.acct_dir) slot[dir_slot_size - 1] = '\0';
    draw_dirs_screen();
    last_key = 1;
    int s = dir_slots - 1;  // the first pass moves on to slot 0
    while (last_key != key_f1 && last_key != key_alt_x && last_key != 0) {
        s = s + 1 >= dir_slots ? 0 : s + 1;
        char* slot = settings.acct_dir[s];
        last_key = edit_field(s + first_slot_row, label_column, slot_label(s).c_str(), label_fg, hilite_back,
                              dir_field_width, hilite_fore, slot, slot_flags, 1, 0, 1);
        complete_drive_form(slot);
        show_slot(s);

        if (last_key == key_f3) {
            go_to_dos();
        } else if (last_key == key_alt_f1 || last_key == key_alt_h) {
            s -= 1;  // the same slot again
            show_help("cre_acct_dirs", 1, help_bg, help_fg, 0, 1, 1);
        } else if (last_key == key_f2) {
            verify_dirs();
        }
        // Also after a dialog of verify_dirs that ended with one of them.
        if (last_key == key_up || last_key == key_shift_tab) s = s > 1 ? s - 2 : s == 1 ? -1 : dir_slots - 2;
    }
    if (last_key == key_f1 || last_key == key_alt_x) {
        for (auto& slot : settings.acct_dir) commit_slot(slot);
        save_settings();
    }
    strike_enter_box(20, 20);
}
