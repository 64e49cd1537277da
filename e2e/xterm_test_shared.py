"""setup in a real xterm under Xvfb while another program writes to the same
terminal, read through the window's pixels: a stray line moves nothing below
the row it lands on, and Ctrl-L brings back the very picture shown before."""

import os

import harness
import xterm_harness as xh
from setupdbt import make_record, write_record


class SharedTerminal(xh.TestCase):
    def test_stray_output_then_ctrl_l(self):
        write_record(os.path.join(self.tmp, "setup.dbt"), make_record())
        help_dir = os.path.join(harness.program("build"), "help")
        env = {"PATH": help_dir + os.pathsep + os.environ.get("PATH", "")}
        with xh.Terminal("xterm", [harness.program("setup")], cwd=self.tmp, env=env) as t:
            t.wait_raw()
            t.wait_idle()
            before = xh.wait_until(lambda: settled(t), "saw the screen settle")
            t.write_to_terminal(b"HELLO from a job\r\n")
            xh.wait_until(lambda: t.picture(1, 1) != before[:len(t.picture(1, 1))], "saw the stray line")
            # From the third row on (the cell grid is known to a pixel or two only), nothing moved.
            below = t.picture(3, 25)
            self.assertEqual(below, before[len(before) - len(below):], "the stray line moved the screen")
            t.key_taken("ctrl+l")
            xh.wait_until(lambda: t.picture() == before, "saw the screen drawn again as it was")
            t.keys("Escape")
            self.assertEqual(t.wait_exit(), 0)
            self.assertTrue(t.tty_same, "terminal modes changed")


def settled(t):
    """The picture, once two looks in a row agree (the first frame is all there); else None."""
    first = t.picture()
    return first if t.picture() == first else None


if __name__ == "__main__":
    xh.main()
