// The Printer screen: the printer connection from a list of five and, for a
// serial port, the serial parameter byte rebuilt from four more lists (baud
// rate, bits per character, stop bits, parity). Every list stays on the
// screen after its choice; the record is saved on every way out.
#include "setup/printer.h"

#include "screen/boxes.h"
#include "screen/picklist.h"
#include "screen/screen.h"
#include "setup/screens.h"

namespace {

constexpr char port_items[] =
    " LPT1: First  parallel port\0"
    " LPT2: Second parallel port\0"
    " COM1: First  serial   port\0"
    " COM2: Second serial   port\0"
    " NO Printer, output to file prt.txt\0"
    "~~";
constexpr int port_count = 5;

constexpr char baud_items[] = " 9600 \0" " 4800 \0" " 2400 \0" " 1200 \0" "  600 \0" "  300 \0" "  150 \0" "  110 \0" "~~";
constexpr char bits_items[] = " 8 Bits Per Char \0" " 7 Bits Per Char \0" "~~";
constexpr char stop_items[] = " 1 Stop Bit  \0" " 2 Stop Bits \0" "~~";
constexpr char parity_items[] = "  No Parity  \0" " Even Parity \0" "  Odd Parity \0" "~~";

// All lists of this screen look alike and stay on the screen after their choice.
int run_list(int row, int column, const char* items, const char* title) {
    return pick_list(row, column, menu_bg, menu_fg, frame_mixed, menu_fg, 1, items, title, menu_fg, 0, 0);
}

}  // namespace

const SerialList serial_lists[4] = {
    {14, 3, " Baud Rate ", baud_items, 8, {0xE0, 0xC0, 0xA0, 0x80, 0x60, 0x40, 0x20, 0x00}},
    {14, 19, " Bits per Char ", bits_items, 2, {0x03, 0x02}},
    {14, 42, " Stop Bits ", stop_items, 2, {0x00, 0x04}},
    {14, 61, " Parity ", parity_items, 3, {0x00, 0x18, 0x08}},
};

void apply_port_choice(SettingsRecord& record, int result) {
    if (result >= 1 && result <= port_count) record.printer_port = static_cast<std::uint16_t>(result);
}

void apply_serial_choice(SettingsRecord& record, const SerialList& list, int result) {
    if (result >= 1 && result <= list.count) record.serial_init |= list.bits[result - 1];
}

void printer_screen() {
    current_item = 1;
    draw_box(1, 1, 25, 80, screen_bg, frame_double, screen_fg, 0);
    put_text(3, 10, screen_bg, screen_fg, "Please select the port your printer is connected to.");

    const int port = run_list(5, 10, port_items, " Setup   Printer ");
    apply_port_choice(settings, port);

    // Only a serial port rebuilds the line parameters; otherwise they keep their old value.
    if (port == port_com1 || port == port_com2) {
        settings.serial_init = 0;
        for (const auto& list : serial_lists) {
            current_item = 1;
            apply_serial_choice(settings, list, run_list(list.row, list.column, list.items, list.title));
        }
    }

    save_settings();
    strike_enter_box(20, 18);
}
