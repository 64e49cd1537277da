"""The settings tool setupdbt: `new` makes the default record and never
replaces a file, `show` decodes every field and never writes; `get`, `set`
and `show --json` read and change single settings by name: every name goes
through set, get and the record's bytes, every refusal leaves the file as it
was, and the JSON object parses and matches get."""

import json
import os
import subprocess

import harness
from setupdbt import ACCT_DIR, ACCT_SLOT, FIELDS, SIZE, make_record


def run(*args):
    return subprocess.run([harness.program("setupdbt")] + list(args), capture_output=True, text=True)


def run_bytes(*args):
    return subprocess.run([harness.program("setupdbt")] + list(args), capture_output=True)


def field_span(name):
    """Offset and width of a setting's bytes in the record."""
    if name.startswith("acct_dir."):
        return ACCT_DIR + (int(name.split(".")[1]) - 1) * ACCT_SLOT, ACCT_SLOT
    return FIELDS[name][:2]


# name, value given to set, the field's bytes after it, what get prints then.
ROUND_TRIP = [
    ("screen_bg", "Light-Grey", b"\x00\x70", "light grey"),
    ("screen_fg", "yellow", b"\x00\x0e", "yellow"),
    ("menu_bg", "0x2000", b"\x00\x20", "green"),
    ("menu_fg", "LIGHT MAGENTA", b"\x00\x0d", "light magenta"),
    ("info_bg", "red", b"\x00\x40", "red"),
    ("info_fg", "dark grey", b"\x00\x08", "dark grey"),
    ("help_bg", "brown", b"\x00\x60", "brown"),
    ("help_fg", "15", b"\x00\x0f", "white"),  # a colour's number, not the word 0x000F
    ("printer_port", "com2", b"\x04\x00", "COM2"),
    ("serial_init", "1200,e,7,2", b"\x9e\x00", "1200,e,7,2"),
    ("def_acct", "shop.db", b"SHOP.DB" + bytes(13), "SHOP.DB"),
] + [
    ("acct_dir.%d" % n, "d:books%d  ;book %d" % (n, n),
     ("D:\\BOOKS%d  ;BOOK %d" % (n, n)).ljust(69).encode() + b"\0", "D:\\BOOKS%d  ;BOOK %d" % (n, n))
    for n in range(1, 16)
] + [
    ("chk_type", "k", b"\x0b\x00", "K"),
    ("sensor_off_codes", "X1B D64 A$", b"\x1b\x40\x24" + bytes(12), "X1B X40 X24"),
    ("sensor_on_codes", "X1B A@", b"\x1b\x40" + bytes(13), "X1B X40"),
    ("opt1_on_codes", "D15", b"\x0f" + bytes(14), "X0F"),
    ("opt1_off_codes", "D18 D-1", b"\x12\xff" + bytes(13), "X12 XFF"),
    ("opt2_on_codes", " ".join(["X7"] * 14), b"\x07" * 14 + b"\0", " ".join(["X07"] * 14)),
    ("opt2_off_codes", "none", bytes(15), "none"),
    ("num_lock_on", "on", b"\x01", "yes"),
]


def patterned():
    """A whole record with every byte set, so any byte touched by mistake shows."""
    return bytes((i * 7 + 3) & 0xFF or 1 for i in range(SIZE))


def shown(path):
    """`setupdbt show` as a dict of label -> value."""
    result = run("show", path)
    assert result.returncode == 0, result.stderr
    return {k.strip(): v.strip() for k, _, v in (line.partition(":") for line in result.stdout.splitlines())}


class SetupdbtTest(harness.TestCase):
    def path(self, name="setup.dbt"):
        return os.path.join(self.tmp, name)

    def write(self, data, name="setup.dbt"):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def test_new_writes_the_defaults_and_refuses_to_replace(self):
        self.assertEqual(run("new", self.path()).returncode, 0)
        with open(self.path(), "rb") as f:
            self.assertEqual(f.read(), make_record())
        self.write(b"keep me")
        result = run("new", self.path())
        self.assertEqual(result.returncode, 1)
        self.assertIn("File exists", result.stderr)
        with open(self.path(), "rb") as f:
            self.assertEqual(f.read(), b"keep me")

    def test_show_decodes_every_field(self):
        record = make_record(screen_bg=0x1000, screen_fg=0x0E00, printer_port=3, serial_init=0x9E, chk_type=11,
                             def_acct="SHOP.DB", num_lock_on=1, sensor_off_codes=[27, 64, 15],
                             opt2_off_codes=[1] * 14, acct_dir=["C:\\ACCT\\SHOP".ljust(69), None, "  "])
        self.write(record)
        before = os.stat(self.path()).st_mtime_ns
        f = shown(self.path())
        self.assertEqual(f["length"], "1764 bytes")
        self.assertEqual(f["screen colours"], "yellow on blue (0x1000 0x0E00)")
        self.assertEqual(f["menu colours"], "black on cyan (0x3000 0x0000)")
        self.assertEqual(f["printer port"], "3 (COM1)")
        self.assertEqual(f["serial line"], "0x009E: 1200 baud, even parity, 2 stop bits, 7 bits")
        self.assertEqual(f["default account"], '"SHOP.DB"')
        self.assertEqual(f["directory  1"], '"C:\\ACCT\\SHOP"')
        self.assertEqual(f["directory  2"], "(empty)")
        self.assertEqual(f["directory  3"], "(empty)")
        self.assertEqual(f["cheque type"], "K (11)")
        self.assertEqual(f["sensor off codes"], "27 64 15")
        self.assertEqual(f["sensor on codes"], "(none)")
        self.assertEqual(f["option 2 off"], " ".join(["1"] * 14))
        self.assertEqual(f["Num Lock"], "on (1)")
        self.assertEqual(os.stat(self.path()).st_mtime_ns, before)

    def test_serial_byte_table(self):
        cases = [(0xE3, "9600 baud, no parity, 1 stop bit, 8 bits"),
                 (0x02, "110 baud, no parity, 1 stop bit, 7 bits"),
                 (0xCB, "4800 baud, odd parity, 1 stop bit, 8 bits"),
                 (0xBF, "2400 baud, even parity, 2 stop bits, 8 bits"),
                 (0x73, "600 baud, no parity, 1 stop bit, 8 bits")]
        for value, text in cases:
            with self.subTest(value=hex(value)):
                self.write(make_record(serial_init=value))
                self.assertEqual(shown(self.path())["serial line"], "0x%04X: %s" % (value, text))

    def test_show_of_short_long_and_odd_files(self):
        self.write(bytes(10))
        f = shown(self.path())
        self.assertEqual(f["length"], "10 bytes, short of 1764 (the rest reads as zero)")
        self.assertEqual(f["printer port"], "0 (not a valid port)")
        self.assertEqual(f["cheque type"], "none (0)")
        long = make_record() + b"tail"
        self.write(long)
        self.assertEqual(shown(self.path())["length"], "1764 bytes and more (the rest is not read)")
        with open(self.path(), "rb") as fh:
            self.assertEqual(fh.read(), long)
        odd = bytearray(make_record(num_lock_on=7, sensor_on_codes=[9]))
        odd[1175 + 3] = 5  # a byte behind the NUL
        odd[0] = 0x01      # a stray bit in a colour word
        self.write(bytes(odd))
        f = shown(self.path())
        self.assertEqual(f["Num Lock"], "not valid (7)")
        self.assertEqual(f["sensor on codes"], "9 (bytes after the NUL)")
        self.assertTrue(f["screen colours"].endswith("(stray bits)"))

    def read(self, name="setup.dbt"):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_every_name_through_set_get_and_the_bytes(self):
        names = [name for name, _, _, _ in ROUND_TRIP]
        help_text = run("--help").stdout
        self.assertEqual(sorted(names), sorted(set(names)))
        self.assertEqual(len(names), 34)
        for name in names:
            self.assertIn(name, help_text)
        for name, value, stored, shown in ROUND_TRIP:
            with self.subTest(name=name):
                self.write(patterned())
                result = run("set", self.path(), name + "=" + value)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                offset, width = field_span(name)
                want = bytearray(patterned())
                want[offset:offset + len(stored)] = stored
                self.assertEqual(len(stored), width)
                self.assertEqual(self.read(), bytes(want))
                got = run("get", self.path(), name)
                self.assertEqual((got.returncode, got.stdout), (0, shown + "\n"))
                # What get prints, set takes back to the same bytes.
                self.write(patterned())
                self.assertEqual(run("set", self.path(), name + "=" + shown).returncode, 0)
                self.assertEqual(self.read(), bytes(want))

    def test_many_assignments_at_once_and_only_their_bytes(self):
        tail = b"not part of the record"
        self.write(patterned() + tail)
        result = run("set", self.path(), "printer_port=COM1", "serial_init=9600,n,8,1", "acct_dir.3=c:ledger",
                     "printer_port=LPT2")  # the last assignment of a name wins
        self.assertEqual(result.returncode, 0, result.stderr)
        want = bytearray(patterned())
        want[16:18] = b"\x02\x00"
        want[1250:1252] = b"\xe3\x00"
        offset, _ = field_span("acct_dir.3")
        want[offset:offset + 70] = b"C:\\LEDGER".ljust(69) + b"\0"
        self.assertEqual(self.read(), bytes(want) + tail)

    def test_refusals_leave_the_file_as_it_was(self):
        long_dir = "C:\\" + "A" * 70
        cases = [
            (["screen_bg=light blue"], "screen_bg=light blue: a background colour: black, blue"),
            (["printer_port=COM1", "colour=red"], "colour=red: no setting of that name"),
            (["printer_port"], "printer_port: not NAME=VALUE"),
            (["def_acct=HOME.TXT"], "def_acct=HOME.TXT: an account file name"),
            (["def_acct=a~b.db"], "def_acct=a~b.db: an account file name"),
            (["sensor_on_codes=" + " ".join(["X1"] * 15)], "15 codes; at most 14 fit"),
            (["chk_type=Z", "num_lock_on=perhaps"], "num_lock_on=perhaps: yes or no (y or n, on or off, 1 or 0)"),
            # Values no screen stores, each refused with the range it takes.
            (["printer_port=0"], "printer_port=0: LPT1, LPT2, COM1, COM2 or FILE (no printer), or their numbers 1 to 5"),
            (["printer_port=6"], "their numbers 1 to 5"),
            (["printer_port=12345"], "their numbers 1 to 5"),
            (["chk_type=255"], "chk_type=255: a letter A to K (stored as 1 to 11), or none (0)"),
            (["chk_type=5"], "a letter A to K"),  # the Check Type field reads no type in it
            (["num_lock_on=2"], "num_lock_on=2: yes or no"),
            (["serial_init=0x1E3"], "serial_init=0x1E3: BAUD,PARITY,BITS,STOP"),
            (["screen_bg=0x8000"], "its word 0x0000 to 0x7000"),
            (["screen_bg=256"], "its number 0 to 7"),
            (["screen_bg=255"], "its number 0 to 7"),
            (["screen_bg=dark grey"], "dark grey included"),
            (["menu_fg=0x000F0"], "its number 0 to 15, or its word 0x0000 to 0x0F00"),
            (["acct_dir.1=" + "C:" + "X" * 59], "at most 60 characters, the drive form included"),
            # A long value is shown by its start, control bytes escaped as show escapes them.
            (["acct_dir.2=" + long_dir], "acct_dir.2=" + long_dir[:40] + "... (73 characters): at most 60"),
            (["acct_dir.3=C:\\A\x1b[2J\tB"], "acct_dir.3=C:\\A\\x1B[2J\\x09B: only printable ASCII"),
            (["def_acct=\x1b]0;x\x07.DB"], "def_acct=\\x1B]0;x\\x07.DB: an account file name"),
            (["screen_bg=raw:0x10000"], "raw: and a number 0 to 0xFFFF"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.write(patterned())
                before = os.stat(self.path()).st_mtime_ns
                result = run("set", self.path(), *args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)
                self.assertTrue(result.stderr.startswith("setupdbt: "), result.stderr)
                self.assertTrue(all(c == "\n" or " " <= c <= "~" for c in result.stderr), result.stderr)
                self.assertEqual(self.read(), patterned())
                self.assertEqual(os.stat(self.path()).st_mtime_ns, before)

    def test_get_then_set_gives_back_every_file(self):
        """Whatever a file holds, what get prints for each setting set takes
        back to the same bytes: the setting's own form where the screens
        store it, raw: where they never would."""
        odd = bytearray(make_record(num_lock_on=7, chk_type=12, printer_port=0, serial_init=0x1E3, def_acct="home.db",
                                    acct_dir=["C:\\data", " C:\\OLD".ljust(69), "\t\xe9"]))
        odd[0:2] = b"\x00\x80"             # the blink bit alone
        odd[1160:1175] = b"\x1b" * 15       # no NUL in a full code string
        records = [make_record(), make_record(defaults=False), patterned(), bytes(odd)]
        for number, record in enumerate(records):
            with self.subTest(record=number):
                self.write(record)
                values = {name: run("get", self.path(), name).stdout for name, _, _, _ in ROUND_TRIP}
                for name, value in values.items():
                    self.assertTrue(value.endswith("\n") and value[:-1].isprintable() and value.isascii(), value)
                self.write(bytes(SIZE))
                result = run("set", self.path(), *(name + "=" + value[:-1] for name, value in values.items()))
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(self.read(), bytes(record[:1088]) + bytes(70) + bytes(record[1158:1253]) + bytes(511))
        self.write(bytes(odd))
        self.assertEqual(run("get", self.path(), "screen_bg").stdout, "raw:0x8000\n")
        self.assertEqual(run("get", self.path(), "acct_dir.2").stdout, " C:\\OLD\n")
        self.assertEqual(run("get", self.path(), "acct_dir.1").stdout, "raw:433A5C64617461\n")
        self.assertEqual(run("get", self.path(), "acct_dir.3").stdout, "raw:09E9\n")

    def test_short_file_needs_grow(self):
        self.write(b"\x01\x02\x03")
        result = run("set", self.path(), "num_lock_on=yes")
        self.assertEqual(result.returncode, 1)
        self.assertIn("3 bytes, shorter than a settings record", result.stderr)
        self.assertEqual(self.read(), b"\x01\x02\x03")
        self.assertEqual(run("set", "--grow", self.path(), "num_lock_on=yes").returncode, 0)
        want = bytearray(SIZE)
        want[0:3] = b"\x01\x02\x03"
        want[1252] = 1
        self.assertEqual(self.read(), bytes(want))

    def test_failed_write_and_missing_file(self):
        result = run("set", "/dev/full", "screen_bg=blue")
        self.assertEqual(result.returncode, 1)
        self.assertIn("No space left on device", result.stderr)
        for args in (["set", self.path("none.dbt"), "screen_bg=blue"], ["get", self.path("none.dbt"), "screen_bg"]):
            result = run(*args)
            self.assertEqual(result.returncode, 1)
            self.assertIn("No such file or directory", result.stderr)
        self.assertFalse(os.path.exists(self.path("none.dbt")))
        self.write(make_record())
        result = run("get", self.path(), "screen_colour")
        self.assertEqual(result.returncode, 2)
        self.assertIn("no setting of that name", result.stderr)

    def test_show_json_parses_and_matches_get(self):
        record = bytearray(make_record(def_acct="HOME.DB", chk_type=3, sensor_off_codes=[27, 64],
                                       acct_dir=["C:\\A \"B\" \\C".ljust(69)]))
        record[ACCT_DIR + ACCT_SLOT:ACCT_DIR + ACCT_SLOT + 4] = b"\xe9\x01\t\0"  # bytes JSON must escape
        record[8:10] = b"\x01\x81"  # a colour word no name stands for
        self.write(bytes(record))
        result = run_bytes("show", "--json", self.path())
        self.assertEqual(result.returncode, 0, result.stderr)
        settings = json.loads(result.stdout.decode("ascii"))
        self.assertEqual(list(settings), [name for name, _, _, _ in ROUND_TRIP])
        for name, value in settings.items():
            with self.subTest(name=name):
                got = run_bytes("get", self.path(), name)
                self.assertEqual(got.returncode, 0)
                self.assertEqual(got.stdout, value.encode("latin-1") + b"\n")
        self.assertEqual(settings["acct_dir.1"], 'C:\\A "B" \\C')
        self.assertEqual(settings["acct_dir.2"], "raw:E90109")
        self.assertEqual(settings["info_bg"], "raw:0x8101")
        self.assertEqual(settings["sensor_off_codes"], "X1B X40")

    def test_usage_and_missing_file(self):
        self.assertEqual(run().returncode, 2)
        self.assertEqual(run("frob", self.path()).returncode, 2)
        result = run("show", self.path("none.dbt"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("No such file or directory", result.stderr)
        self.assertEqual(len(make_record()), SIZE)


if __name__ == "__main__":
    harness.main()
