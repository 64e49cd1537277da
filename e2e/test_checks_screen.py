"""The Check Printing screen in a real terminal: escape codes typed in hex,
decimal and ASCII stored as their bytes with zeros after them."""

import harness
from setupdbt import FIELDS, make_record
from setupscreen import MENU_TITLE, NOTICE, SetupScreenTest


def answer(screen, n):
    """What answer `n` shows: its field at column 40 of row 14 + n, beside its prompt."""
    lines = screen.splitlines()
    line = lines[13 + n] if len(lines) > 13 + n else ""
    if line[2:38] != " ON  Escape Character Code number %02d" % n:
        return None
    return line[39:43].rstrip()


class ChecksScreenTest(SetupScreenTest):
    def test_escape_codes_are_stored_as_bytes(self):
        record = make_record(sensor_off_codes=b"\x01\x02\x03", sensor_on_codes=b"\x04")
        with self.setup_on(record) as s:
            s.keys("F5")  # the fifth item of the main menu
            s.wait_for("Printer Paper Sensor")
            s.keys("F2")  # the sub-menu's second item
            s.wait_for("ON  Escape Character Code number 01")
            for n, code in enumerate(["x1b", "D27", "A$"], start=1):
                s.text(code)
                # On the answer's own row: the code help above shows "X1B" and "D27" as well.
                s.wait_until(lambda scr: answer(scr, n) == code.upper(), "showed %s in answer %d" % (code, n))
                s.keys("Enter")
                s.wait_for("ON  Escape Character Code number %02d" % (n + 1))
            s.keys("Enter")  # a blank answer ends the sequence
            s.wait_for(NOTICE)
            s.keys("Enter")
            s.wait_for("OFF Escape Character Code number 01")
            s.keys("Enter")
            s.wait_for(NOTICE)
            s.keys("Enter")
            s.wait_for("Set the Check Type")
            s.keys("Escape")  # leaving the sub-menu saves
            s.wait_until(lambda scr: "Set the Check Type" not in scr and MENU_TITLE in scr, "left the sub-menu")
            data = self.raw_record()
            off, width, _ = FIELDS["sensor_off_codes"]
            self.assertEqual(data[off:off + width], bytes([27, 27, 36]) + bytes(12))
            on, width, _ = FIELDS["sensor_on_codes"]
            self.assertEqual(data[on:on + width], bytes(15))
            self.assertEqual(data[:off] + data[on + width:], record[:off] + record[on + width:])
            self.leave(s)


if __name__ == "__main__":
    harness.main()
