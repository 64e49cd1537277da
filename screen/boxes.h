// Ready-made boxes: a box of text lines, the "Strike ENTER to continue"
// notice, the error box, the "PLEASE WAIT" box, and the printer checks
// behind the help viewer's F7.
//
// A line list is NUL-terminated strings laid end to end, ended by the first
// '~' ("ab\0" "cde\0" "~~").
#pragma once

#include "screen/screen.h"

void show_lines_box(int top, int left, attr_word back, int style, attr_word text_fore, attr_word frame_fore,
                    int shadow, const char* lines, const char* title, attr_word title_fore);
void strike_enter_box(int top, int left);
// help_key may be null. ALT-X in the box ends the program with status 1.
void error_box(int top, int left, const char* message, const char* help_key);
void please_wait(int on);

// 1 ready, 0 not ready (the port has just been initialised), -1 no parallel port chosen.
int printer_ready();
void printer_init();
