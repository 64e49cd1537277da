"""keytest in tmux: the key codes of the keys setup relies on, a raw SGR
click, and a clean terminal after every way out."""

import signal

import harness

# (tmux key name, the line keytest shows)
KEYS = [
    ("F1", "key 0x23B"),
    ("S-F1", "key 0x254"),
    ("C-F7", "key 0x264"),
    ("M-F1", "key 0x268"),
    ("M-h", "key 0x223"),
    ("M-x", "key 0x22D"),
    ("Up", "key 0x248"),
    ("NPage", "key 0x251"),
    ("BTab", "key 0x20F"),
    ("Escape", "key 0x01B"),
    ("a", "key 0x061"),
]


class KeytestTest(harness.TestCase):
    def session(self):
        return harness.Session([harness.program("keytest")], cwd=self.tmp)

    def last_list_line(self, screen):
        lines = [l.strip(" \u2551") for l in screen.splitlines() if l.strip(" \u2551").startswith(("key", "click"))]
        return lines[-1] if lines else None

    def test_keys_and_click_then_ctrl_c(self):
        with self.session() as s:
            s.wait_for("Key tester")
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

    def test_signals_leave_the_terminal_clean(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name), self.session() as s:
                s.wait_for("Key tester")
                s.signal(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                s.assert_clean()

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
            s.wait_for("key 0x23B")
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
            s.keys("F2")
            s.resize(80, 25)
            s.wait_for("key 0x23C")
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()


if __name__ == "__main__":
    harness.main()
