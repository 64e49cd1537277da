"""The Printer screen in a real terminal: a serial port with its line
parameters, and Esc in the port list, checked in the bytes of "setup.dbt"."""

import struct

import harness
from setupdbt import make_record
from setupscreen import NOTICE, SetupScreenTest

RECORD = make_record(printer_port=2, serial_init=0xA7, reserved_2=bytes(range(255)) * 2 + b"\x01")


class PrinterScreenTest(SetupScreenTest):
    def enter_printer(self, s):
        s.keys("F2")  # the second item of the main menu
        s.wait_for("Setup   Printer")

    def choose(self, s, key, next_text):
        """A key in the open list, then waits for what follows it."""
        s.keys(key)
        return s.wait_for(next_text)

    def test_com2_1200_7_bits_2_stop_even(self):
        with self.setup_on(RECORD) as s:
            self.enter_printer(s)
            # F-key n accepts item n: a list acts only on the last of several keys typed ahead.
            self.choose(s, "F4", "Baud Rate")
            self.choose(s, "F4", "Bits per Char")
            self.choose(s, "F2", "Stop Bits")
            self.choose(s, "F2", "Parity")
            screen = self.choose(s, "F2", NOTICE)
            # The four lists stay side by side under the notice.
            for item in (" 4800 ", " 7 Bits Per Char ", " 2 Stop Bits ", " Even Parity "):
                self.assertIn(item, screen)
            data = self.raw_record()
            self.assertEqual(struct.unpack_from("<H", data, 16)[0], 4)
            self.assertEqual(struct.unpack_from("<H", data, 1250)[0], 0x009E)
            self.assertEqual(data[:16] + data[18:1250] + data[1252:], RECORD[:16] + RECORD[18:1250] + RECORD[1252:])
            s.keys("Enter")
            self.leave(s)

    def test_esc_in_the_port_list_keeps_both_and_saves(self):
        with self.setup_on(RECORD) as s:
            self.enter_printer(s)
            self.empty_file()
            screen = self.choose(s, "Escape", NOTICE)
            self.assertEqual(screen.splitlines()[20][20:44], NOTICE)  # row 21, column 21
            self.assertEqual(self.raw_record(), RECORD)
            s.keys("Enter")
            self.leave(s)
        self.assertEqual(self.raw_record(), RECORD)


if __name__ == "__main__":
    harness.main()
