// Date entry: the system date read into texts, shown, and set anew.
#pragma once

#include "screen/screen.h"

// Filled by show_date; the month text holds the month's name in the second display form.
extern char date_year[5], date_month[4], date_day[3], date_weekday[10];

void show_date(int row, int column, attr_word back, attr_word fore, int mode);
// 0 when the new date was accepted, 255 when it was refused.
int enter_date(int row, int column, attr_word fore, attr_word back);
