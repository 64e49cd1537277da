"""The settings tool setupdbt: `new` makes the default record and never
replaces a file, `show` decodes every field and never writes. The tool is
taken from the build tree that holds the setup program."""

import os
import subprocess

import harness
from setupdbt import SIZE, make_record


def tool():
    build = os.path.dirname(os.path.dirname(os.path.abspath(harness.program("setup"))))
    return os.path.join(build, "tools", "setupdbt")


def run(*args):
    return subprocess.run([tool()] + list(args), capture_output=True, text=True)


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

    def test_usage_and_missing_file(self):
        self.assertEqual(run().returncode, 2)
        self.assertEqual(run("frob", self.path()).returncode, 2)
        result = run("show", self.path("none.dbt"))
        self.assertEqual(result.returncode, 1)
        self.assertIn("No such file or directory", result.stderr)
        self.assertEqual(len(make_record()), SIZE)


if __name__ == "__main__":
    harness.main()
