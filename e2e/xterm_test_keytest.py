"""keytest in real terminal emulators under Xvfb: the keys setup relies on,
clicks and moves with the real pointer, who the terminal says it is, and
the terminal as it was after the exit (read from what keys typed then send)."""

import os
import re
import signal
import subprocess

import harness
import xterm_harness as xh

# (xdotool key, the line keytest logs)
KEYS = [
    ("F1", "key 0x23B  F1"),
    ("shift+F1", "key 0x254  Shift-F1"),
    ("ctrl+F7", "key 0x264  Ctrl-F7"),
    ("alt+F1", "key 0x268  Alt-F1"),
    ("alt+h", "key 0x223  Alt-H"),
    ("alt+x", "key 0x22D  Alt-X"),
    ("Up", "key 0x248  Up"),
    ("Next", "key 0x251  PgDn"),
    ("shift+Tab", "key 0x20F  Shift-Tab"),
    ("Escape", "key 0x01B  Esc"),
    ("a", "key 0x061  a"),
    ("Delete", "key 0x253  Del"),
    ("Insert", "key 0x252  Ins"),
    ("ctrl+Home", "key 0x277  Ctrl-Home"),
    ("ctrl+End", "key 0x275  Ctrl-End"),
    ("ctrl+Left", "key 0x273  Ctrl-Left"),
]

# pterm, PuTTY's terminal, with its defaults (TERM=xterm): Shift-F1..F10 are
# its F11..F20, so F11 and F12 read as Shift-F1 and Shift-F2; Ctrl with an
# arrow is the arrow in the other cursor-key form; with Ctrl an F-key sends
# the plain key.
PTERM_KEYS = [("F1", "key 0x23B  F1"), ("F10", "key 0x244  F10"),
              ("F11", "key 0x254  Shift-F1"), ("F12", "key 0x255  Shift-F2")]
PTERM_KEYS += [("shift+F%d" % f, "key 0x%03X  Shift-F%d" % (0x253 + f, f)) for f in range(1, 11)]
PTERM_KEYS += [("ctrl+Left", "key 0x273  Ctrl-Left"), ("ctrl+Right", "key 0x274  Ctrl-Right"),
               ("Left", "key 0x24B  Left"), ("ctrl+F1", "key 0x23B  F1"), ("alt+F1", "key 0x268  Alt-F1"),
               ("alt+h", "key 0x223  Alt-H"), ("alt+x", "key 0x22D  Alt-X"), ("Up", "key 0x248  Up"),
               ("Next", "key 0x251  PgDn"), ("shift+Tab", "key 0x20F  Shift-Tab"), ("Escape", "key 0x01B  Esc"),
               ("a", "key 0x061  a"), ("Delete", "key 0x253  Del"), ("Insert", "key 0x252  Ins")]
# konsole keeps Shift-F1 (What's This), Shift-F2 and F11 (full screen) for
# itself; the rest come as in xterm.
KONSOLE_KEYS = [k for k in KEYS if k[0] != "shift+F1"] + [
    ("shift+F3", "key 0x256  Shift-F3"), ("shift+F10", "key 0x25D  Shift-F10"), ("ctrl+F1", "key 0x25E  Ctrl-F1"),
    ("F10", "key 0x244  F10")]

DEFAULT_XTERM = []  # Debian's: metaSendsEscape off, eightBitInput on, so Alt-h alone sends "è"
META_XTERM = ["XTerm*metaSendsEscape: true"]

# Alt-h and Up typed in the shell after keytest ended, as the terminal's own settings send them.
ALT_H_EIGHT_BIT = "c3 a8"
ALT_H_ESC = "1b 68"
UP_LOCAL = "1b 5b 41"


def screen_keeps_esc_with_mouse():
    """GNU screen before 5.0 holds a lone Esc while mouse reporting is on (keytest then leaves it off)."""
    out = subprocess.run(["screen", "-v"], capture_output=True, text=True).stdout
    m = re.search(r"version (\d+)\.", out)
    return m is not None and int(m.group(1)) < 5


class KeytestInRealTerminals(xh.TestCase):
    def log(self):
        return xh.log_lines(self.log_path)

    def wait_line(self, line):
        xh.wait_until(lambda: self.log()[-1:] == [line], "logged %r; the log holds %r" % (line, self.log()[-5:]))

    def typed(self, t, key, line):
        t.keys(key)
        self.wait_line(line)

    def check(self, kind, resources=(), in_screen=False, alt_h_after=ALT_H_EIGHT_BIT, clicks=True,
              term_line=None, identity=None, keys=KEYS):
        self.log_path = os.path.join(self.tmp, "keys.log")
        argv = [harness.program("keytest"), "--log", self.log_path]
        with xh.Terminal(kind, argv, cwd=self.tmp, resources=resources, in_screen=in_screen) as t:
            xh.wait_until(lambda: self.log()[:1], "saw keytest start")
            if term_line:
                self.assertRegex(self.log()[0], term_line)
            # A first key there and back: keytest reads keys and the terminal has taken its modes.
            self.typed(t, "b", "key 0x062  b")
            if identity:
                # The answers came before the key.
                self.assertRegex(self.log()[1], identity)
            for key, line in keys:
                with self.subTest(key=key):
                    self.typed(t, key, line)

            # A click, then the pointer moves over other cells with no button down: no new click.
            t.click(5, 20)
            if clicks:
                self.wait_line("click row 5 column 20")
            for cell in ((5, 22), (6, 30), (12, 40)):
                t.point_at(*cell)
            self.typed(t, "F2", "key 0x23C  F2")
            seen = self.log()
            after_click = seen[seen.index("key 0x062  b"):]
            clicks_seen = [l for l in after_click if l.startswith("click")]
            self.assertEqual(clicks_seen, ["click row 5 column 20"] if clicks else [])

            # A drag: a click where the button went down, and the library's new click where it moved to.
            t.drag([(10, 10), (10, 14), (10, 18)])
            if clicks:
                # Keys and the mouse are read apart, as the PC's keyboard and mouse driver are: a key
                # typed before the last move is read would be logged before its click.
                self.wait_line("click row 10 column 18")
            self.typed(t, "F3", "key 0x23D  F3")
            seen = self.log()
            dragged = [l for l in seen[seen.index("key 0x23C  F2"):] if l.startswith("click")]
            if clicks:
                self.assertEqual(dragged[0], "click row 10 column 10")
                self.assertEqual(dragged[-1], "click row 10 column 18")
            else:
                self.assertEqual(dragged, [])

            t.keys("ctrl+c")
            self.assertEqual(t.wait_exit(), 0)
            self.assertTrue(t.tty_same, "terminal modes changed")
            # The terminal as keytest found it: Alt as its own setting, keypad local, no mouse reports.
            self.assertEqual(t.after_exit(["alt+h", "Up"]), [alt_h_after, UP_LOCAL])
            self.assertEqual(t.mouse_after_exit(), ["7a"])

    def test_xterm_with_its_defaults(self):
        self.check("xterm", DEFAULT_XTERM, term_line=r"^TERM=xterm\S* \(xterm family\)$",
                   identity=r"^Terminal: XTerm \d+$")

    def test_xterm_modes_come_back_after_a_signal(self):
        self.log_path = os.path.join(self.tmp, "keys.log")
        argv = [harness.program("keytest"), "--log", self.log_path]
        with xh.Terminal("xterm", argv, cwd=self.tmp, resources=DEFAULT_XTERM) as t:
            xh.wait_until(lambda: self.log()[:1], "saw keytest start")
            self.typed(t, "alt+h", "key 0x223  Alt-H")
            os.kill(t.pid(), signal.SIGTERM)
            self.assertEqual(t.wait_exit(), 128 + signal.SIGTERM)
            self.assertTrue(t.tty_same, "terminal modes changed")
            self.assertEqual(t.after_exit(["alt+h", "Up"]), [ALT_H_EIGHT_BIT, UP_LOCAL])
            self.assertEqual(t.mouse_after_exit(), ["7a"])

    def test_xterm_with_meta_sends_escape(self):
        self.check("xterm", META_XTERM, alt_h_after=ALT_H_ESC)

    def test_urxvt(self):
        self.check("urxvt", alt_h_after=ALT_H_ESC, term_line=r"^TERM=rxvt-unicode\S* \(rxvt family\)$",
                   identity=r"^Terminal: rxvt-unicode \d+$")

    def test_pterm(self):
        # Clicks come with modes 1000 and 1002, the highest pterm knows.
        self.check("pterm", alt_h_after=ALT_H_ESC, term_line=r"^TERM=xterm \(xterm family\)$",
                   identity=r"^Terminal: PuTTY$", keys=PTERM_KEYS)

    def test_konsole(self):
        self.check("konsole", alt_h_after=ALT_H_ESC, term_line=r"^TERM=xterm-256color \(xterm family\)$",
                   identity=r"^Terminal: Konsole \d", keys=KONSOLE_KEYS)

    def test_gnu_screen_inside_xterm(self):
        # Alt reaches screen as an Esc prefix through screen's pass-through to xterm; a lone
        # Esc arrives (after screen's maptimeout) because the mouse stays off where screen would hold it.
        self.check("xterm", DEFAULT_XTERM, in_screen=True, clicks=not screen_keeps_esc_with_mouse(),
                   term_line=r"^TERM=screen\S* \(xterm family\)$", identity=r"^Terminal: GNU screen \d")


if __name__ == "__main__":
    xh.main()
