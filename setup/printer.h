// The pick lists of the Printer screen and how their choices become record
// values, open to tests.
#pragma once

#include <cstdint>

#include "setup/settings.h"

// One of the four serial-line lists: where it stands, its items and the
// bits each item ORs into the serial parameter byte.
struct SerialList {
    int row, column;
    const char* title;
    const char* items;  // a line list ended by "~~"
    int count;
    std::uint8_t bits[8];
};

inline constexpr int port_com1 = 3;
inline constexpr int port_com2 = 4;

// Baud rate, bits per character, stop bits and parity, in the order asked.
extern const SerialList serial_lists[4];

// Stores a port-list result: 1-5 becomes the port, anything else changes nothing.
void apply_port_choice(SettingsRecord& record, int result);
// ORs the bits of a serial-list result into the serial byte; a result that
// is not an item of the list ORs nothing.
void apply_serial_choice(SettingsRecord& record, const SerialList& list, int result);
