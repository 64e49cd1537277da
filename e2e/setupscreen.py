"""Running setup in tmux on a settings record of the test's own, in a scratch
directory, and reading "setup.dbt" back while setup still runs.

    class PrinterTest(SetupScreenTest):
        def test_lpt2(self):
            with self.setup_on(make_record()) as s:
                s.keys("F2")                      # the main menu's F-keys choose its items
                ...
                self.assertEqual(self.record()["printer_port"], 2)
                self.leave(s)
"""

import contextlib
import os
import re

import harness
from setupdbt import parse_record, write_record

MENU_TITLE = "Setup   Menu"
NOTICE = "Strike ENTER to continue"

_SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cell_colours(s, row, column):
    """(foreground, background) SGR numbers of a 1-based cell as tmux shows it (39 / 49: default)."""
    line = s._tmux("capture-pane", "-p", "-e", "-t", "e2e").stdout.splitlines()[row - 1]
    fg, bg, col, i = 39, 49, 0, 0
    while i < len(line):
        m = _SGR.match(line, i)
        if m:
            for p in [int(x) for x in m.group(1).split(";") if x] or [0]:
                if p == 0:
                    fg, bg = 39, 49
                elif 30 <= p <= 39 or 90 <= p <= 97:
                    fg = p
                elif 40 <= p <= 49 or 100 <= p <= 107:
                    bg = p
            i = m.end()
            continue
        col += 1
        if col == column:
            return fg, bg
        i += 1
    return fg, bg


class SetupScreenTest(harness.TestCase):
    @contextlib.contextmanager
    def setup_on(self, record, files=()):
        """setup on `record` (bytes) in self.tmp, with empty `files` beside it, at its main menu."""
        self.dbt = os.path.join(self.tmp, "setup.dbt")
        write_record(self.dbt, record)
        for name in files:
            open(os.path.join(self.tmp, name), "wb").close()
        with harness.Session([harness.program("setup")], cwd=self.tmp, env={"HOME": self.tmp}) as s:
            s.wait_for(MENU_TITLE)
            yield s

    def raw_record(self):
        with open(self.dbt, "rb") as f:
            return f.read()

    def record(self):
        return parse_record(self.raw_record())

    def empty_file(self):
        """Empties "setup.dbt" under the running setup: only a save brings the record back."""
        open(self.dbt, "wb").close()

    def leave(self, s):
        """Esc in the main menu ends setup; the terminal is left clean."""
        s.wait_for(MENU_TITLE)
        s.keys("Escape")
        self.assertEqual(s.wait_exit(), 0)
        s.assert_clean()
