"""setup's screen in tmux after many changes, each drawn by sending only what
changed, against the same screen drawn whole: every cell alike as tmux holds
it (character, colours, attributes; a blank by what it shows), the cursor
too. In sixteen colours with the terminal's erase, in sixteen colours
without it, in eight colours, in monochrome (NO_COLOR) and with line drawing
instead of Unicode. Then the terminal's own colours and attributes after
each way out, on a terminal without an alternate screen to hide them.
"""

import os
import signal
import subprocess

import harness
from setupdbt import make_record, write_record
from setupscreen import MENU_TITLE, NOTICE, Cell, screen_cells
from test_setup import ITEMS

# name, TERM, environment, colours (16, 8 or 0 for monochrome)
TERMINALS = (
    ("sixteen colours, erase", "xterm-256color", {}, 16),
    ("sixteen colours, no erase", "tmux-256color", {}, 16),
    ("eight colours", "xterm", {}, 8),
    ("monochrome", "xterm-256color", {"NO_COLOR": "1"}, 0),
    ("line drawing", "xterm-256color", {"LANG": "C"}, 16),
)


def menu_attribute(row, column, item, colours):
    """The attribute byte of a cell of the main menu with `item` highlighted
    (the record's colours: screen 0x1F, menu 0x30; the adapter's highlight)."""
    screen, menu, highlight = (0x1F, 0x30, 0x74) if colours else (0x07, 0x70, 0x07)
    if row == 2 + item and 21 <= column <= 47:
        return highlight
    if 2 <= row <= 10 and 20 <= column <= 49:
        return menu
    if (3 <= row <= 11 and column in (50, 51)) or (row == 11 and 22 <= column <= 51):
        return 0x00  # the shadow
    return screen


def look_of(char, attribute, colours):
    """How tmux holds a cell of that character and attribute byte."""
    ansi = [0, 4, 2, 6, 1, 5, 3, 7]  # PC colour order to ANSI
    fore, back, bright = ansi[attribute & 7], ansi[(attribute >> 4) & 7], attribute & 8
    if colours == 16:
        fg, bg, attributes = (90 if bright else 30) + fore, 40 + back, frozenset()
    elif colours == 8:
        fg, bg, attributes = 30 + fore, 40 + back, frozenset({"bold"} if bright else ())
    else:
        fg, bg = 39, 49
        attributes = {0x70: {"reverse"}, 0x00: {"hidden"}}.get(attribute & 0x77, set())
        attributes = frozenset(attributes | ({"bold"} if bright else set()))
        if "hidden" in attributes:
            char, attributes = " ", frozenset()
    return Cell(char, fg, bg, attributes).look()


def looks(s):
    return [[cell.look() for cell in row] for row in screen_cells(s)]


def highlighted(s):
    """The main-menu item whose first cell looks unlike the other six, or None."""
    rows = screen_cells(s)
    firsts = [rows[2 + i][20].look() for i in range(7)]
    odd = [i for i, look in enumerate(firsts) if firsts.count(look) == 1]
    return odd[0] + 1 if len(odd) == 1 and len(set(firsts)) == 2 else None


class RedrawTest(harness.TestCase):
    def session(self, term, env):
        write_record(os.path.join(self.tmp, "setup.dbt"), make_record())
        help_dir = os.path.join(harness.program("build"), "help")
        environment = {"HOME": self.tmp, "PATH": help_dir + ":/usr/bin:/bin"}
        environment.update(env)
        return harness.Session([harness.program("setup")], cwd=self.tmp, env=environment, term=term)

    def move(self, s, key, item):
        s.keys(key)
        s.wait_until(lambda _: highlighted(s) == item, "highlighted item %d" % item)

    def assert_same_when_drawn_whole(self, s):
        """Makes setup draw the whole screen anew (a terminal too small, then large
        enough again) and waits until it shows what it showed before."""
        before, cursor = looks(s), self.cursor(s)
        s.resize(79, 25)
        s.wait_for("Please make this terminal at least 80 x 25.")
        s.resize(80, 25)
        try:
            s.wait_until(lambda _: looks(s) == before, "drew the same cells whole")
        except harness.WaitTimeout:
            after = looks(s)
            wrong = [(r + 1, c + 1, before[r][c], after[r][c])
                     for r in range(25) for c in range(80) if before[r][c] != after[r][c]]
            self.fail("cells (row, column, drawn by changes, drawn whole) differ: %s" % wrong[:10])
        self.assertEqual(self.cursor(s), cursor)

    @staticmethod
    def cursor(s):
        """Where the cursor stands, when it shows."""
        flag, x, y = s.pane("#{cursor_flag} #{cursor_x} #{cursor_y}").split()
        return (x, y) if flag == "1" else None

    def assert_menu_picture(self, s, item, colours):
        """Every cell of the main menu in the attributes it is drawn with."""
        rows = screen_cells(s)
        wrong = [(r, c, rows[r - 1][c - 1].look())
                 for r in range(1, 26) for c in range(1, 81)
                 if rows[r - 1][c - 1].look() != look_of(rows[r - 1][c - 1].char,
                                                         menu_attribute(r, c, item, colours), colours)]
        self.assertEqual(wrong[:10], [])

    def test_changes_leave_the_cells_a_whole_drawing_shows(self):
        for name, term, env, colours in TERMINALS:
            with self.subTest(name), self.session(term, env) as s:
                s.wait_for(MENU_TITLE)
                self.move(s, "Down", 2)
                for item in (3, 4, 5, 6, 7, 1, 2):
                    self.move(s, "Down", item)
                for item in (1, 7, 6):
                    self.move(s, "Up", item)
                self.assert_menu_picture(s, 6, colours)
                # Help over the menu and its shadow, and the cells under it put back.
                s.keys("M-h")
                s.wait_for("Help Screen")
                s.keys("Escape")
                s.wait_until(lambda scr: "Help Screen" not in scr, "closed the help window")
                self.assert_same_when_drawn_whole(s)

                # The printer screen's list and notice, then the menu again.
                s.keys("F2")
                s.wait_for("Please select the port")
                s.keys("Escape")
                s.wait_for(NOTICE)
                self.assert_same_when_drawn_whole(s)
                s.keys("Enter")
                s.wait_until(lambda scr: NOTICE not in scr and ITEMS[1] in scr, "came back to the menu")

                # A field open with the cursor in it, typed into.
                s.keys("F4")
                s.wait_for("Setup Directories for your Accounts")
                s.text("c:books")
                s.wait_for("C:BOOKS")
                self.assert_same_when_drawn_whole(s)
                s.keys("Escape")
                s.wait_for(NOTICE)
                s.keys("Enter")
                s.wait_for(MENU_TITLE)
                s.keys("Escape")
                self.assertEqual(s.wait_exit(), 0)
                s.assert_clean()

    def test_terminal_that_wraps_at_once_gets_its_bottom_right_cell(self):
        # Without the delayed wrap, writing the last cell would scroll the screen: the
        # corner is put there by inserting the cell before it (ansi: ich; cons25: ich1).
        for term in ("ansi", "cons25"):
            if subprocess.run(["infocmp", term], capture_output=True).returncode != 0:
                continue
            with self.subTest(term), self.session(term, {}) as s:
                s.wait_for(MENU_TITLE)
                screen = s.wait_until(lambda scr: scr.splitlines()[24:25] == ["\u255a" + "\u2550" * 78 + "\u255d"],
                                      "drew the bottom frame to its corner")
                self.assertTrue(screen.startswith("\u2554" + "\u2550" * 78 + "\u2557"), screen)
                s.keys("Escape")
                self.assertEqual(s.wait_exit(), 0)

    def test_every_way_out_gives_back_the_terminals_own_colours(self):
        # The Linux console's terminfo has no alternate screen: what the program
        # leaves set shows in the shell's next line.
        for way in ("Esc", "ALT-X in an error box", "SIGTERM"):
            with self.subTest(way), self.session("linux", {"PATH": "/usr/bin:/bin"}) as s:
                s.wait_for(MENU_TITLE)
                self.move(s, "Down", 2)
                if way == "Esc":
                    s.keys("Escape")
                elif way == "SIGTERM":
                    s.signal(signal.SIGTERM)
                else:
                    s.keys("M-h")  # no help files along PATH: an error box
                    s.wait_for("help.dbb cannot be found")
                    s.keys("M-x")
                s.wait_exit()
                s.assert_clean()
                # The wrapper's line, written over whatever the program left on the screen.
                line = next(r for r in screen_cells(s) if "".join(c.char for c in r).startswith("[e2e exit"))
                text = "".join(c.char for c in line)
                for cell in line[:text.index("]") + 1]:
                    self.assertEqual((cell.fg, cell.bg, cell.attributes), (39, 49, frozenset()), cell)


if __name__ == "__main__":
    harness.main()
