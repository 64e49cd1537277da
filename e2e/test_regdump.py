"""regdump: one line per register record in columns, a range of records,
a trailing partial record reported and never read, and a qorder run seen
before and after."""

import os
import struct
import subprocess

import harness

HEADER = " record  text 1   text 2                     number   value"


def record(text1, text2, number, value):
    rec = bytearray(134)
    rec[8:8 + len(text1)] = text1
    rec[15:15 + len(text2)] = text2
    struct.pack_into("<H", rec, 40, number)
    struct.pack_into("<h", rec, 50, value)
    return bytes(rec)


def line(n, text1, text2, number, value):
    return "%7d  %-7s  %-25s  %6d  %6d" % (n, text1, text2, number, value)


class RegdumpTest(harness.TestCase):
    def setUp(self):
        super().setUp()
        self.path = os.path.join(self.tmp, "ledger.dbb")
        self.records = [
            record(b"HEAD", b"leading record", 0, 0),
            record(b"000007", b"Caf\x82 Royal", 65535, -32768),
            record(b"ABCDEFG", b"x" * 25, 7, 32767),       # slots without their NUL
            record(b"tab\tx", b"", 12, -1),
        ]
        self.fields = [("HEAD", "leading record", 0, 0), ("000007", "Caf\u00e9 Royal", 65535, -32768),
                       ("ABCDEFG", "x" * 25, 7, 32767), ("tab.x", "", 12, -1)]
        self.lines = [line(n, *f) for n, f in enumerate(self.fields)]

    def write(self, data, path=None):
        with open(path or self.path, "wb") as f:
            f.write(data)

    def regdump(self, *args, cwd=None):
        return subprocess.run([harness.program("regdump")] + list(args), cwd=cwd or self.tmp,
                              capture_output=True, timeout=10)

    def output(self, *args):
        result = self.regdump(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        return result.stdout.decode("utf-8").splitlines()

    def test_every_record_in_columns(self):
        self.write(b"".join(self.records))
        self.assertEqual(self.output(self.path), [HEADER] + self.lines)

    def test_ranges(self):
        self.write(b"".join(self.records))
        cases = [(["1"], self.lines[1:]), (["1", "2"], self.lines[1:3]), (["3", "99"], self.lines[3:]),
                 (["0", "0"], []), (["2", "1"], self.lines[2:3])]
        for args, want in cases:
            with self.subTest(args=args):
                self.assertEqual(self.output(self.path, *args), [HEADER] + want)

    def test_partial_record_is_reported_not_read(self):
        # The tail holds what would be a text if it were read as a record.
        self.write(b"".join(self.records[:2]) + b"\0" * 8 + b"GHOST\0" + b"\0" * 6)
        tail = "%7s  20 bytes after the last whole record, not a record" % ""
        self.assertEqual(self.output(self.path), [HEADER] + self.lines[:2] + [tail])
        self.assertEqual(self.output(self.path, "1"), [HEADER, self.lines[1], tail])
        self.assertEqual(self.output(self.path, "0", "1"), [HEADER, self.lines[0]])  # the tail lies beyond
        self.write(b"short")
        self.assertEqual(self.output(self.path), [HEADER, "%7s  5 bytes after the last whole record, not a record" % ""])
        self.write(b"")
        self.assertEqual(self.output(self.path), [HEADER])

    def test_failures(self):
        self.write(b"".join(self.records))
        cases = [([self.path, "4"], "4 records, numbered from 0"),
                 ([os.path.join(self.tmp, "none.dbb")], "No such file or directory"),
                 ([self.tmp], "Is a directory")]
        for args, message in cases:
            with self.subTest(args=args):
                result = self.regdump(*args)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, b"")
                self.assertIn(message, result.stderr.decode())
        with open("/dev/full", "wb") as full:
            result = subprocess.run([harness.program("regdump"), self.path], stdout=full, stderr=subprocess.PIPE,
                                    timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"No space left on device", result.stderr)

    def test_qorder_before_and_after(self):
        self.write(b"".join(self.records), os.path.join(self.tmp, "monthly.dbb"))
        self.assertEqual(self.output("monthly.dbb"), [HEADER] + self.lines)
        sort = subprocess.run([harness.program("qorder"), "monthly.dbb", "3"], cwd=self.tmp, capture_output=True,
                              timeout=30)
        self.assertEqual(sort.returncode, 0, sort.stderr)
        # Record 0 of monthly.dbb stays; the rest by value.
        order = [self.fields[i] for i in (0, 1, 3, 2)]
        self.assertEqual(self.output("sorted.dbb"), [HEADER] + [line(n, *f) for n, f in enumerate(order)])


if __name__ == "__main__":
    harness.main()
