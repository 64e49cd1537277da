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

_SGR = re.compile(r"\x1b\[([0-9;:]*)m")
_ATTRIBUTES = {1: "bold", 4: "underline", 5: "blink", 7: "reverse"}
_OFF = {22: "bold", 24: "underline", 25: "blink", 27: "reverse"}


class Cell:
    """One cell as tmux holds it: its character, colours as SGR numbers
    (39 / 49: default; 256-colour ones as "38;5;n" / "48;5;n") and attributes."""

    def __init__(self, char=" ", fg=39, bg=49, attributes=frozenset()):
        self.char, self.fg, self.bg, self.attributes = char, fg, bg, attributes

    def look(self):
        """What the eye sees: a blank shows only its background, reverse and underline."""
        if self.char == " ":
            return (" ", self.bg, frozenset(self.attributes & {"reverse", "underline"}))
        return (self.char, self.fg, self.bg, frozenset(self.attributes))

    def __repr__(self):
        return "Cell(%r, %s, %s, %s)" % (self.char, self.fg, self.bg, sorted(self.attributes))


def screen_cells(s, width=80, height=25):
    """The pane as rows of Cells, from tmux's capture with attributes."""
    lines = s._tmux("capture-pane", "-p", "-e", "-t", "e2e").stdout.split("\n")
    rows = []
    # Attributes carry on from one line to the next, as tmux writes them.
    fg, bg, attributes = 39, 49, set()
    line_drawing = False  # tmux marks line-drawing characters with SO and SI where the locale has no UTF-8
    for line in (lines + [""] * height)[:height]:
        cells, i = [], 0
        while i < len(line):
            if line[i] in "\x0e\x0f":
                line_drawing = line[i] == "\x0e"
                i += 1
                continue
            m = _SGR.match(line, i)
            if not m:
                char = "line " + line[i] if line_drawing else line[i]
                cells.append(Cell(char, fg, bg, frozenset(attributes)))
                i += 1
                continue
            params = [int(x) if x else 0 for x in m.group(1).replace(":", ";").split(";")]
            k = 0
            while k < len(params):
                p = params[k]
                if p == 0:
                    fg, bg, attributes = 39, 49, set()
                elif p in _ATTRIBUTES:
                    attributes.add(_ATTRIBUTES[p])
                elif p in _OFF:
                    attributes.discard(_OFF[p])
                elif 30 <= p <= 37 or 90 <= p <= 97 or p == 39:
                    fg = p
                elif 40 <= p <= 47 or 100 <= p <= 107 or p == 49:
                    bg = p
                elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                    if p == 38:
                        fg = "38;5;%d" % params[k + 2]
                    else:
                        bg = "48;5;%d" % params[k + 2]
                    k += 2
                k += 1
            i = m.end()
        rows.append((cells + [Cell() for _ in range(width)])[:width])
    return rows


def cell_colours(s, row, column):
    """(foreground, background) SGR numbers of a 1-based cell as tmux shows it (39 / 49: default)."""
    cell = screen_cells(s)[row - 1][column - 1]
    return cell.fg, cell.bg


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
