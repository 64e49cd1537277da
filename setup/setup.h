// The program `setup` as a whole: start-up, the main menu and shut-down,
// callable from tests as one function.
#pragma once

// Runs the whole program on the machine set with platform::set_pc and
// returns the exit status of a normal end. The other ways out (settings file
// missing or unreadable, ALT-X in an error box, Quit in the critical-error
// box) end through the machine's terminate().
int run_setup();

// Help for the highlighted main-menu item (1-7).
void main_menu_help(int item);
