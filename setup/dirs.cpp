// Placeholder until the screen is built: returns to the main menu at once.
#include "setup/screens.h"

void account_dirs_screen() {}
