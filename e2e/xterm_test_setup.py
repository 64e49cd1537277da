"""setup in real terminal emulators under Xvfb, read through its effects:
ALT-H opens help (the Esc that follows closes the help window instead of
ending setup, so a later change still reaches "setup.dbt"), ALT-X leaves
with status 0, and the terminal is as it was afterwards; on the Colours
screen, pairs chosen by the keys a terminal sends and by clicks on the
sample boxes of the keys it keeps."""

import os

import harness
import xterm_harness as xh
from setupdbt import make_record, parse_record, write_record

NUM_LOCK = 1252  # byte of the Num Lock answer in "setup.dbt"


class SetupInRealTerminals(xh.TestCase):
    def num_lock(self):
        with open(self.dbt, "rb") as f:
            data = f.read()
        return parse_record(data)["num_lock_on"] if len(data) == 1764 else None

    def wait_num_lock(self, value):
        xh.wait_until(lambda: self.num_lock() == value, "saw Num Lock stored as %d" % value)

    def check(self, in_screen=False, screenrc=()):
        self.dbt = os.path.join(self.tmp, "setup.dbt")
        write_record(self.dbt, make_record(num_lock_on=0))
        setup = harness.program("setup")
        help_dir = os.path.join(harness.program("build"), "help")
        self.assertTrue(os.path.exists(os.path.join(help_dir, "help.dbb")), "no compiled help in " + help_dir)
        env = {"PATH": help_dir + os.pathsep + os.environ.get("PATH", "")}
        with xh.Terminal("xterm", [setup], cwd=self.tmp, env=env, in_screen=in_screen, screenrc=screenrc) as t:
            t.wait_raw()
            # The Num Lock screen (F6), Y and Enter: stored at once, so setup reads keys.
            for key in ("F6", "y", "Return"):
                t.key_taken(key)
            self.wait_num_lock(1)
            # ALT-H opens help; the Esc closes it. Had ALT-H done nothing, that Esc would end setup
            # and the Num Lock answer below would never be stored.
            for key in ("alt+h", "Escape", "F6", "Return"):
                t.key_taken(key)
            self.wait_num_lock(0)
            t.keys("alt+x")
            self.assertEqual(t.wait_exit(), 0)
            self.assertTrue(t.tty_same, "terminal modes changed")
            self.assertEqual(t.after_exit(["alt+h", "Up"]), ["c3 a8", "1b 5b 41"])

    def test_xterm_with_its_defaults(self):
        self.check()

    def test_gnu_screen_inside_xterm_with_a_short_maptimeout(self):
        # The setting the manual page gives for a quicker Esc in GNU screen.
        self.check(in_screen=True, screenrc=["maptimeout 10"])

    def colour_pairs(self, kind, key, key_pair, box, box_pair):
        """On the Colours screen: `key` in the BACKGROUND stage, a click on the sample box at
        `box` in the MENUS stage; the pairs they stand for in "setup.dbt" afterwards."""
        self.dbt = os.path.join(self.tmp, "setup.dbt")
        write_record(self.dbt, make_record())
        with xh.Terminal(kind, [harness.program("setup")], cwd=self.tmp) as t:
            t.wait_raw()
            for k in ("F1", key, "Return"):  # Colors, then the key in the BACKGROUND stage
                t.key_taken(k)
            t.click_taken(*box)
            for k in ("Return", "Return", "Return"):  # BOXES, HELP, and out of the screen
                t.key_taken(k)
            with open(self.dbt, "rb") as f:
                record = parse_record(f.read())
            self.assertEqual((record["screen_bg"], record["screen_fg"]), key_pair)
            self.assertEqual((record["menu_bg"], record["menu_fg"]), box_pair)
            t.key_taken("Return")  # the notice
            t.keys("alt+x")
            self.assertEqual(t.wait_exit(), 0)
            self.assertTrue(t.tty_same, "terminal modes changed")

    def test_pterm_colour_pairs(self):
        # PuTTY's Shift-F1 (its F11's string) is red on black; its Ctrl-F3 sends F3, so the CT F3 box.
        self.colour_pairs("pterm", "shift+F1", (0x4000, 0x0000), (23, 15), (0x2000, 0x0F00))

    def test_konsole_colour_pairs(self):
        # konsole keeps Shift-F2 (blue on black) for itself: its SH F2 box.
        self.colour_pairs("konsole", "ctrl+F7", (0x0000, 0x0F00), (18, 9), (0x1000, 0x0000))


if __name__ == "__main__":
    xh.main()
