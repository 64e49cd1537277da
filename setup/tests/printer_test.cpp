// The Printer screen on the headless PC: port and serial-line choices to the
// bytes of the record, the lists on the screen, and the save on every way out.
#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"
#include "setup/printer.h"
#include "setup/screens.h"
#include "setup/tests/screen_fixture.h"

namespace {

class PrinterTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        start_with(sample_record());  // port 2, serial byte 0xA7
    }
};

// F-key n accepts item n of a pick list.
int item(int n) { return key_f1 + n - 1; }

struct ChoiceRow {
    const char* name;
    std::vector<int> keys;  // everything before the notice's Enter
    std::uint16_t port, serial;
};

const ChoiceRow choice_rows[] = {
    {"COM1 9600 8N1", {item(3), item(1), item(1), item(1), item(1)}, 3, 0x00E3},
    {"COM2 1200 7 bits 2 stop even", {item(4), item(4), item(2), item(2), item(2)}, 4, 0x009E},
    {"COM1 110 7 bits 1 stop odd", {item(3), item(8), item(2), item(1), item(3)}, 3, 0x000A},
    {"COM2 4800 8 bits 2 stop none", {item(4), item(2), item(1), item(2), item(1)}, 4, 0x00C7},
    {"COM1 2400", {item(3), item(3), key_esc, key_esc, key_esc}, 3, 0x00A0},
    {"COM1 600", {item(3), item(5), key_esc, key_esc, key_esc}, 3, 0x0060},
    {"COM1 300", {item(3), item(6), key_esc, key_esc, key_esc}, 3, 0x0040},
    {"COM1 150", {item(3), item(7), key_esc, key_esc, key_esc}, 3, 0x0020},
    {"COM1 Esc in every serial list", {item(3), key_esc, key_esc, key_esc, key_esc}, 3, 0x0000},
    {"COM2 with Down and Enter", {key_down, key_down, key_down, key_enter, key_down, key_enter, key_enter,
                                  key_enter, key_down, key_down, key_enter}, 4, 0x00CB},
    {"a key handed back ORs nothing", {item(3), key_alt_h, item(1), key_home, item(2)}, 3, 0x001B},
    {"LPT1", {item(1)}, 1, 0x00A7},
    {"LPT2", {item(2)}, 2, 0x00A7},
    {"no printer", {item(5)}, 5, 0x00A7},
    {"Esc in the port list", {key_esc}, 2, 0x00A7},
    {"ALT-X in the port list", {key_alt_x}, 2, 0x00A7},
};

TEST_F(PrinterTest, ChoicesBecomePortAndSerialByte) {
    for (const auto& row : choice_rows) {
        SCOPED_TRACE(row.name);
        start_with(sample_record());
        for (int k : row.keys) pc.key(k);
        EXPECT_FALSE(run(printer_screen));  // every way out ends in the notice
        EXPECT_EQ(pc.text(21, 21, 24), "Strike ENTER to continue");
        start_with(sample_record());
        for (int k : row.keys) pc.key(k);
        pc.key(key_enter);
        ASSERT_TRUE(run(printer_screen));
        SettingsRecord want = sample_record();
        want.printer_port = row.port;
        want.serial_init = row.serial;
        EXPECT_TRUE(same(file_record(), want));
    }
}

TEST_F(PrinterTest, EscInThePortListStillSaves) {
    write_file("setup.dbt");  // emptied: only a save brings the record back
    pc.keys({key_esc, key_enter});
    ASSERT_TRUE(run(printer_screen));
    EXPECT_TRUE(same(file_record(), sample_record()));
}

TEST_F(PrinterTest, PortListStandsBelowThePrompt) {
    EXPECT_FALSE(run(printer_screen));
    EXPECT_EQ(pc.text(3, 10, 52), "Please select the port your printer is connected to.");
    EXPECT_EQ(pc.text(5, 21, 17), " Setup   Printer ");
    EXPECT_EQ(pc.text(6, 11, 27), " LPT1: First  parallel port");
    EXPECT_EQ(pc.text(10, 11, 35), " NO Printer, output to file prt.txt");
}

TEST_F(PrinterTest, SerialListsEndUpSideBySide) {
    pc.keys({item(4), item(1), item(1), item(1), item(1)});
    EXPECT_FALSE(run(printer_screen));
    EXPECT_EQ(pc.text(15, 4, 6), " 9600 ");
    EXPECT_EQ(pc.text(22, 4, 6), "  110 ");
    EXPECT_EQ(pc.text(15, 20, 17), " 8 Bits Per Char ");
    EXPECT_EQ(pc.text(16, 43, 13), " 2 Stop Bits ");
    EXPECT_EQ(pc.text(17, 62, 13), "  Odd Parity ");
}

TEST_F(PrinterTest, EverySerialListStartsOnItsFirstItem) {
    // Down in the baud list moves to 4800; the next list starts on item 1 again.
    pc.keys({item(3), key_down, key_enter, key_enter, key_enter, key_enter, key_enter});
    ASSERT_TRUE(run(printer_screen));
    EXPECT_EQ(file_record().serial_init, 0x00C3);
    EXPECT_EQ(current_item, 1);
}

TEST_F(PrinterTest, MainMenuFollowsTheLastItemHighlighted) {
    // Down four times lands on item 5, accepted with Enter.
    pc.keys({key_down, key_down, key_down, key_down, key_enter, key_enter});
    ASSERT_TRUE(run(printer_screen));
    EXPECT_EQ(current_item, 5);
    EXPECT_EQ(file_record().printer_port, 5);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "prt.txt"));
}

}  // namespace
