// The six setup screens, run from the main menu.
#pragma once

void colours_screen();
void printer_screen();
void default_account_screen();
void account_dirs_screen();
void check_printing_screen();
void num_lock_screen();
