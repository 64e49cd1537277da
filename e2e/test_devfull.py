"""setup in tmux with "setup.dbt" on a full disk: the settings file is a
symbolic link to /dev/full, which reads as zeros and refuses every write with
ENOSPC. Leaving the menu saves the record, so the critical-error box asks
Retry, Fail or Quit; Retry asks again, Fail lets the program end without the
record, Quit ends it at once. The terminal is clean after each way out."""

import os

import harness

FIELD_ROW = 20  # the answer field: row 20, columns 43-44


class DevFullTest(harness.TestCase):
    def setUp(self):
        super().setUp()
        os.symlink("/dev/full", os.path.join(self.tmp, "setup.dbt"))
        # Left by the sorter; the normal shut-down deletes it, Quit does not.
        with open(os.path.join(self.tmp, "sorted.dbb"), "wb") as f:
            f.write(b"\0" * 134)

    def session(self):
        return harness.Session([harness.program("setup")], cwd=self.tmp,
                               env={"HOME": self.tmp, "PATH": os.environ.get("PATH", "/usr/bin:/bin")})

    @staticmethod
    def answer(screen):
        """The two cells of the answer field, or None when the box is not shown."""
        lines = screen.splitlines()
        if "Write Fault" not in screen or len(lines) < FIELD_ROW:
            return None
        row = lines[FIELD_ROW - 1]
        if "(R)etry, (F)ail, or (Q)uit?" not in row:
            return None
        return row[42:44].ljust(2)

    def open_box(self, s):
        s.wait_for("Setup   Menu")
        s.keys("Escape")
        screen = s.wait_until(lambda scr: self.answer(scr) == "  ", "showed the critical-error box")
        self.assertIn("WARNING!! Error Occurred", screen)
        self.assertIn("Write Fault", screen)

    def test_retry_asks_again_and_fail_ends_without_the_record(self):
        with self.session() as s:
            self.open_box(s)
            s.text("r")
            s.wait_until(lambda scr: self.answer(scr) == "R ", "echoed R")
            s.keys("Enter")
            # The write fails again: the box comes back with an empty answer.
            s.wait_until(lambda scr: self.answer(scr) == "  ", "asked again")
            s.text("f")
            s.wait_until(lambda scr: self.answer(scr) == "F ", "echoed F")
            s.keys("Enter")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()
        self.assertTrue(os.path.islink(os.path.join(self.tmp, "setup.dbt")), "setup.dbt was replaced")
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "sorted.dbb")),
                         "the shut-down did not go on after Fail")

    def test_quit_ends_at_once(self):
        with self.session() as s:
            self.open_box(s)
            s.text("q")
            s.wait_until(lambda scr: self.answer(scr) == "Q ", "echoed Q")
            s.keys("Enter")
            self.assertEqual(s.wait_exit(), 3)
            s.assert_clean()
        self.assertTrue(os.path.exists(os.path.join(self.tmp, "sorted.dbb")),
                        "Quit ran the shut-down")


if __name__ == "__main__":
    harness.main()
