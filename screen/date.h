// Date entry: the system date read into texts, shown, and set anew.
#pragma once

#include "screen/screen.h"

extern char date_year[5], date_month[3], date_day[3], date_weekday[10];

void show_date(int row, int column, attr_word back, attr_word fore, int mode);
// 0 when the new date was accepted, 255 when it was refused.
int enter_date(int row, int column, attr_word fore, attr_word back);
