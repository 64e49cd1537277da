// Placeholder until the screen is built: returns to the main menu at once.
#include "setup/screens.h"

void check_printing_screen() {}
