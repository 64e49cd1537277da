"""keytest in tmux: the key codes of the keys setup relies on, a raw SGR
click, and a clean terminal after every way out."""

import os
import signal
import subprocess

import harness

# (tmux key name, the line keytest shows)
KEYS = [
    ("F1", "key 0x23B  F1"),
    ("S-F1", "key 0x254  Shift-F1"),
    ("C-F7", "key 0x264  Ctrl-F7"),
    ("M-F1", "key 0x268  Alt-F1"),
    ("M-h", "key 0x223  Alt-H"),
    ("M-x", "key 0x22D  Alt-X"),
    ("Up", "key 0x248  Up"),
    ("NPage", "key 0x251  PgDn"),
    ("BTab", "key 0x20F  Shift-Tab"),
    ("Escape", "key 0x01B  Esc"),
    ("a", "key 0x061  a"),
]


def read_lines(path):
    with open(path) as f:
        return f.read().splitlines()


class KeytestTest(harness.TestCase):
    def session(self):
        return harness.Session([harness.program("keytest")], cwd=self.tmp)

    def last_list_line(self, screen):
        lines = [l.strip(" \u2551") for l in screen.splitlines() if l.strip(" \u2551").startswith(("key", "click"))]
        return lines[-1] if lines else None

    def test_keys_and_click_then_ctrl_c(self):
        with self.session() as s:
            s.wait_for("Key tester")
            # Running: alternate screen, every-movement mouse reporting in SGR form, cursor hidden,
            # keypad transmit (cursor keys and keypad in application mode).
            self.assertEqual([s.pane(f) for f in ("#{alternate_on}", "#{mouse_any_flag}", "#{mouse_sgr_flag}",
                                                  "#{cursor_flag}", "#{keypad_cursor_flag}", "#{keypad_flag}")],
                             ["1", "1", "1", "0", "1", "1"])
            s.wait_for("TERM=tmux-256color (xterm family)")
            for name, line in KEYS:
                with self.subTest(key=name):
                    s.keys(name)
                    screen = s.wait_until(lambda scr: self.last_list_line(scr) == line, "showed " + line)
                    self.assertEqual(self.last_list_line(screen), line)
            s.raw("1b 5b 3c 30 3b 32 30 3b 35 4d")  # ESC [ < 0 ; 20 ; 5 M: left press at row 5, column 20
            s.wait_until(lambda scr: self.last_list_line(scr) == "click row 5 column 20", "showed the click")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()
            self.assertEqual([s.pane("#{keypad_cursor_flag}"), s.pane("#{keypad_flag}")], ["0", "0"])

    def test_log_appends_each_line_as_shown(self):
        log = os.path.join(self.tmp, "keys.log")
        for run, key, line in ((1, "F1", "key 0x23B  F1"), (2, "M-x", "key 0x22D  Alt-X")):
            with harness.Session([harness.program("keytest"), "--log", log], cwd=self.tmp) as s:
                s.wait_for("Key tester")
                s.keys(key)
                s.wait_for(line)
                # Written as soon as it is shown, before keytest ends.
                self.assertEqual(read_lines(log)[-1], line)
                s.raw(("\x1b[<0;20;5M").encode().hex())
                s.wait_for("click row 5 column 20")
                s.keys("C-c")
                self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(read_lines(log), ["TERM=tmux-256color (xterm family)", "key 0x23B  F1", "click row 5 column 20",
                                           "TERM=tmux-256color (xterm family)", "key 0x22D  Alt-X",
                                           "click row 5 column 20"])

    def test_log_that_cannot_be_opened_or_written(self):
        result = subprocess.run([harness.program("keytest"), "--log", os.path.join(self.tmp, "no", "such.log")],
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot open", result.stderr)
        with harness.Session([harness.program("keytest"), "--log", "/dev/full"], cwd=self.tmp) as s:
            s.wait_for("Key tester")
            s.keys("F1")
            s.wait_for("log not written: No space left on device")
            s.keys("F2")
            s.wait_for("key 0x23C  F2")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)

    def test_signals_leave_the_terminal_clean(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                    signal.SIGSEGV, signal.SIGABRT):
            with self.subTest(signal=sig.name), self.session() as s:
                s.wait_for("Key tester")
                s.signal(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                s.assert_clean()
                self.assertEqual([s.pane("#{keypad_cursor_flag}"), s.pane("#{keypad_flag}")], ["0", "0"])

    def test_suspend_gives_the_terminal_back_and_continue_repaints(self):
        with self.session() as s:
            s.wait_for("Key tester")
            s.suspend()
            self.assertEqual(s.pane("#{alternate_on}"), "0")
            self.assertEqual(s.pane("#{mouse_any_flag}"), "0")
            self.assertEqual(s.pane("#{cursor_flag}"), "1")
            s.resume()
            s.wait_until(lambda scr: s.pane("#{alternate_on}") == "1" and "Key tester" in scr, "came back")
            s.keys("F1")
            s.wait_for("key 0x23B  F1")
            self.assertEqual(s.pane("#{mouse_any_flag}"), "1")
            s.click(5, 20)
            s.wait_until(lambda scr: self.last_list_line(scr) == "click row 5 column 20", "showed the click")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_stop_and_continue_repaint_the_screen(self):
        with self.session() as s:
            s.wait_for("Key tester")
            s.keys("F1")
            before = s.wait_until(lambda scr: self.last_list_line(scr) == "key 0x23B  F1", "showed F1")
            # SIGSTOP cannot be caught: the shell takes the terminal as it is and writes on the screen.
            s.signal(signal.SIGSTOP)
            s.wait_for("[e2e stopped]")
            s.resume()
            s.wait_until(lambda scr: scr == before, "repainted the screen as it was")
            s.keys("F2")
            s.wait_until(lambda scr: self.last_list_line(scr) == "key 0x23C  F2", "showed F2")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_killed_pane_ends_the_program(self):
        with self.session() as s:
            s.wait_for("Key tester")
            pid = s.kill_pane()
            self.assertTrue(harness.process_gone(pid), "keytest still runs after its pane was killed")

    def test_small_terminal_shows_a_notice_until_large_enough(self):
        with self.session() as s:
            s.wait_for("Key tester")
            s.resize(70, 20)
            s.wait_for("at least 80 x 25")
            s.keys("F2")  # the hidden screen takes no key but the ones that leave
            s.resize(80, 25)
            s.wait_for("Key tester")
            s.keys("F3")
            screen = s.wait_until(lambda scr: self.last_list_line(scr) == "key 0x23D  F3", "showed F3")
            self.assertNotIn("F2", screen)
            s.resize(70, 20)
            s.wait_for("at least 80 x 25")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_refuses_what_it_cannot_drive(self):
        for term, message in (("bogus-terminal", 'unknown terminal type "bogus-terminal"'),
                              ("dumb", "cannot place the cursor")):
            with self.subTest(term=term), harness.Session([harness.program("keytest")], cwd=self.tmp,
                                                          term=term) as s:
                self.assertEqual(s.wait_exit(), 1)
                self.assertIn(message, s.screen())
                s.assert_clean()
        result = subprocess.run([harness.program("keytest")], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertIn("must be a terminal", result.stderr)

    def test_narrow_locale_draws_frames_with_line_drawing(self):
        with harness.Session([harness.program("keytest")], cwd=self.tmp, env={"LC_ALL": "C"}) as s:
            s.wait_for("Key tester")
            # tmux shows the terminal's line-drawing set by its letters (l q k: corner, line, corner).
            s.wait_for("lqqq")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)

    def test_no_color_gives_monochrome(self):
        for env, colour_wanted in (({}, True), ({"NO_COLOR": "1"}, False), ({"NO_COLOR": ""}, True)):
            with self.subTest(env=env), harness.Session([harness.program("keytest")], cwd=self.tmp, env=env) as s:
                s.wait_for("Key tester")
                screen = s.screen(attributes=True)
                self.assertEqual("44m" in screen, colour_wanted)  # the box's blue background
                s.keys("C-c")
                self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
