"""setup in tmux: the main menu's cells, help with ALT-H, the three ways out
(Esc, Exit, ALT-X) writing the record and deleting "sorted.dbb", ALT-X in an
error box ending without that, a 10-byte settings file growing to 1764
bytes, a settings file found only along PATH, and a missing one."""

import os
import re
import struct
import subprocess

import harness
from setupdbt import SIZE, make_record, read_record, reserved_bytes

SYSTEM_PATH = "/usr/local/bin:/usr/bin:/bin"
TEN_BYTES = bytes([0x00, 0x10, 0x00, 0x0F, 0x00, 0x30, 0x00, 0x00, 0x00, 0x70])
ITEMS = ["         Colors            ", "         Printer           ", "     Default Account       ",
         "    Account Directories    ", "     Check Printing        ", "      Num Lock Key         ",
         "          Exit             "]
HELP_KEYS = ["set_colors", "set_printer", "set_def_acct", "set_acct_dirs", "set_chk_print",
             "set_num_lock", "set_exit", "int_error"]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_help(directory, keys):
    """help.dbb and help.ix with one topic per key: the line "Help on <key>"."""
    dbb, ix = b"", b""
    for key in keys:
        text = b"\r\nHelp on " + key.encode() + b"\r\n"
        block = b"\0\0\0" + text + b"\0" * 6
        ix += key.encode().ljust(20, b"\0") + struct.pack("<hI", len(block), len(dbb)) + b"\0\0"
        dbb += block
    write(os.path.join(directory, "help.dbb"), dbb)
    write(os.path.join(directory, "help.ix"), ix)


def row(screen, number):
    """Row `number` (1-based) of a captured screen."""
    lines = screen.splitlines()
    return lines[number - 1] if number <= len(lines) else ""


def highlighted_item(s):
    """The main-menu item drawn on the highlight's light grey background, or None."""
    screen = subprocess.run(["tmux", "-L", s.socket, "capture-pane", "-p", "-e", "-t", "e2e"],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    for i in range(7):
        if len(screen) > 2 + i and re.search(r"[\[;]47m {4,10}[A-Z]", screen[2 + i]):
            return i + 1
    return None


def wait_highlight(s, item):
    s.wait_until(lambda _: highlighted_item(s) == item, "highlighted item %d" % item)


class SetupTest(harness.TestCase):
    def setUp(self):
        super().setUp()
        self.work = os.path.join(self.tmp, "work")
        self.path_dir = os.path.join(self.tmp, "path")
        os.makedirs(self.work)
        os.makedirs(self.path_dir)

    def session(self, path=None):
        env = {"PATH": (path or self.path_dir) + ":" + SYSTEM_PATH, "HOME": self.tmp}
        return harness.Session([harness.program("setup")], cwd=self.work, env=env)

    def settings(self, data):
        write(os.path.join(self.work, "setup.dbt"), data)

    def sorted_file(self):
        write(os.path.join(self.work, "sorted.dbb"), b"r" * 134 * 3)

    def wait_menu(self, s):
        return s.wait_for(" Setup   Menu ")

    def test_main_menu_cells(self):
        self.settings(make_record())
        with self.session() as s:
            screen = self.wait_menu(s)
            self.assertEqual(row(screen, 1)[0], "\u2554")
            self.assertEqual(row(screen, 2)[19:49], "\u2552" + "\u2550" * 7 + " Setup   Menu " + "\u2550" * 7 + "\u2555")
            for i, text in enumerate(ITEMS):
                self.assertEqual(row(screen, 3 + i)[19:49], "\u2502" + text + " \u2502")
            self.assertEqual(row(screen, 10)[19:28], "\u2558\u2550[Esc]\u2550\u2550")
            # The banner keeps to its row: a long path loses its middle.
            banner = row(screen, 20)[34:].rstrip(" \u2551")
            self.assertTrue(banner.startswith("< File =   /tmp/"), banner)
            self.assertTrue(banner.endswith("/work/setup.dbt >"), banner)
            wait_highlight(s, 1)
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_help_on_items_with_alt_h(self):
        self.settings(make_record())
        write_help(self.path_dir, HELP_KEYS)
        with self.session() as s:
            self.wait_menu(s)
            # Colors, then Exit (Up from the first item), each with its own topic.
            for move, key, topic, item in ((None, "M-h", "set_colors", 1), ("Up", "M-h", "set_exit", 7),
                                           (None, "M-F1", "set_exit", 7), ("Down", "M-h", "set_colors", 1)):
                with self.subTest(topic=topic, key=key):
                    if move:
                        s.keys(move)
                        wait_highlight(s, item)
                    s.keys(key)
                    screen = s.wait_for("Help on " + topic)
                    self.assertIn("  Help Screen ", row(screen, 4))
                    self.assertEqual(row(screen, 5)[3:3 + 8 + len(topic)], "Help on " + topic)
                    s.keys("Escape")
                    s.wait_until(lambda scr: "Help Screen" not in scr and " Setup   Menu " in scr,
                                 "came back to the menu")
                    wait_highlight(s, item)
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_every_menu_item_has_a_help_page(self):
        help_dir = os.path.join(harness.program("build"), "help")
        if not os.path.exists(os.path.join(help_dir, "help.dbb")):
            self.skipTest("no compiled help pages in " + help_dir)
        self.settings(make_record())
        with self.session(path=help_dir) as s:
            self.wait_menu(s)
            for item in range(1, 8):
                with self.subTest(item=item):
                    if item > 1:
                        s.keys("Down")
                        wait_highlight(s, item)
                    s.keys("M-h")
                    screen = s.wait_for("  Help Screen ")
                    page = [row(screen, r)[3:66].strip() for r in range(5, 22)]
                    self.assertTrue(any(line and "ENTER=continue" not in line for line in page), screen)
                    s.keys("Escape")
                    s.wait_until(lambda scr: "Help Screen" not in scr and " Setup   Menu " in scr,
                                 "came back to the menu")
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_ways_out_write_the_record_and_delete_sorted_file(self):
        for name, move, key in (("Esc", None, "Escape"), ("Exit", "Up", "Enter"), ("ALT-X", None, "M-x")):
            with self.subTest(way=name):
                self.settings(TEN_BYTES)
                self.sorted_file()
                with self.session() as s:
                    self.wait_menu(s)
                    if move:
                        # Keys typed ahead count only as the last one: let the move land first.
                        s.keys(move)
                        wait_highlight(s, 7)
                    s.keys(key)
                    self.assertEqual(s.wait_exit(), 0)
                    s.assert_clean()
                data = read(os.path.join(self.work, "setup.dbt"))
                self.assertEqual(len(data), SIZE)
                self.assertEqual(data, TEN_BYTES + bytes(SIZE - len(TEN_BYTES)))
                self.assertFalse(os.path.exists(os.path.join(self.work, "sorted.dbb")))

    def test_full_record_comes_back_unchanged(self):
        record = bytearray(make_record(printer_port=5, def_acct="HOME.DB", acct_dir=["C:\\ACCT\\HOME  ;home"],
                                       sensor_off_codes=[27, 64, 15], num_lock_on=1))
        for i in range(1088, 1158):
            record[i] = i & 0xFF
        for i in range(1253, SIZE):
            record[i] = (i * 7) & 0xFF
        self.settings(bytes(record))
        with self.session() as s:
            self.wait_menu(s)
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
        data = read(os.path.join(self.work, "setup.dbt"))
        self.assertEqual(data, bytes(record))
        self.assertEqual(reserved_bytes(data), reserved_bytes(record))
        self.assertEqual(read_record(os.path.join(self.work, "setup.dbt"))["def_acct"], "HOME.DB")

    def test_alt_x_in_an_error_box_ends_without_the_shut_down(self):
        self.settings(TEN_BYTES)
        self.sorted_file()
        with self.session() as s:  # no help files anywhere: ALT-H gives an error box
            self.wait_menu(s)
            s.keys("M-h")
            s.wait_for("help.dbb cannot be found")
            s.keys("M-x")
            self.assertEqual(s.wait_exit(), 1)
            s.assert_clean()
        self.assertEqual(read(os.path.join(self.work, "setup.dbt")), TEN_BYTES)
        self.assertTrue(os.path.exists(os.path.join(self.work, "sorted.dbb")))

    def test_settings_file_only_along_path_is_used_in_place(self):
        other = os.path.join(self.tmp, "elsewhere")
        os.makedirs(other)
        write(os.path.join(other, "SETUP.DBT"), TEN_BYTES)
        self.sorted_file()
        with self.session(path=self.path_dir + ":" + other) as s:
            screen = self.wait_menu(s)
            banner = row(screen, 20)[34:].rstrip(" \u2551")
            self.assertTrue(banner.startswith("[ File = /tmp/"), banner)
            self.assertTrue(banner.endswith("/SETUP.DBT ]"), banner)
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.work, "setup.dbt")))
        self.assertEqual(os.listdir(other), ["SETUP.DBT"])
        self.assertEqual(len(read(os.path.join(other, "SETUP.DBT"))), SIZE)
        self.assertFalse(os.path.exists(os.path.join(self.work, "sorted.dbb")))

    def test_missing_settings_file(self):
        self.sorted_file()
        with self.session() as s:
            screen = s.wait_for("setup.dbt cannot be found, set path to ostrel.exe directory")
            self.assertEqual(s.wait_exit(), 1)
            s.assert_clean()
            lines = screen.splitlines()
            at = next(i for i, l in enumerate(lines) if l.startswith("setup.dbt cannot be found"))
            self.assertEqual(lines[at], "setup.dbt cannot be found, set path to ostrel.exe directory")
            self.assertEqual(lines[:at], ["", ""])  # the two line ends before it, nothing drawn
            self.assertEqual(lines[at + 1], "To make a fresh one here: setupdbt new setup.dbt")
        self.assertTrue(os.path.exists(os.path.join(self.work, "sorted.dbb")))


    def test_refuses_without_a_terminal(self):
        self.settings(TEN_BYTES)
        result = subprocess.run([harness.program("setup")], cwd=self.work, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn("must be a terminal", result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(read(os.path.join(self.work, "setup.dbt")), TEN_BYTES)

    def test_refuses_an_unknown_terminal_type(self):
        self.settings(TEN_BYTES)
        env = {"PATH": self.path_dir + ":" + SYSTEM_PATH, "HOME": self.tmp}
        with harness.Session([harness.program("setup")], cwd=self.work, env=env, term="no-such-terminal") as s:
            s.wait_for("unknown terminal type")
            self.assertEqual(s.wait_exit(), 1)
            s.assert_clean()
        self.assertEqual(read(os.path.join(self.work, "setup.dbt")), TEN_BYTES)

if __name__ == "__main__":
    harness.main()
