// File banners: one line telling where a file was found along the current
// directory and PATH.
#pragma once

#include "screen/screen.h"

void file_banner(int row, int column, attr_word back, attr_word fore, const char* name);
void cwd_file_banner(int row, int column, attr_word back, attr_word fore, const char* name);
