// Ready-made boxes: a box of text lines, the "Strike ENTER to continue"
// notice, the error box, the "PLEASE WAIT" box, and the printer checks
// behind the help viewer's F7.
//
// A line list is NUL-terminated strings laid end to end, ended by the first
// '~' ("ab\0" "cde\0" "~~").
#pragma once

#include <string>

#include "screen/screen.h"

// Most lines a line list holds (the line table has one more entry, for the terminator).
constexpr int max_list_lines = 79;

// Walks a line list: stores a pointer to each line in `lines` (at most
// max_lines of them) and returns how many there are. One extra NUL between
// two strings is skipped; the string holding the first '~' is not a line.
int line_list_lines(const char* list, const char** lines, int max_lines);

void show_lines_box(int top, int left, attr_word back, int style, attr_word text_fore, attr_word frame_fore,
                    int shadow, const char* lines, const char* title, attr_word title_fore);
void strike_enter_box(int top, int left);
// help_key may be null. ALT-X in the box ends the program with status 1.
void error_box(int top, int left, const char* message, const char* help_key);
void please_wait(int on);

// The host file or device that stands for LPT1 (printer 0) or LPT2 (printer
// 1): the value of DOSLPT1 or DOSLPT2, empty when there is none.
std::string lpt_device(int printer);
// 1 ready, 0 not ready (the port has just been initialised), -1 no parallel port chosen.
int printer_ready();
void printer_init();
