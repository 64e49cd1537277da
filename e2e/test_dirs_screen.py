"""The Account Directories screen in a real terminal, with drive C mapped to
a scratch directory: the drive form, F2's boxes and the directory it makes,
Esc at the question, the commit's slot bytes and F3's shell."""

import contextlib
import os

import harness
from setupdbt import ACCT_DIR, ACCT_SLOT, ACCT_SLOTS, make_record, write_record
from setupscreen import MENU_TITLE, NOTICE, SetupScreenTest

TITLE = "Setup Directories for your Accounts"


class DirsScreenTest(SetupScreenTest):
    def setUp(self):
        super().setUp()
        self.drive_c = os.path.join(self.tmp, "drive_c")
        os.makedirs(os.path.join(self.drive_c, "data"))

    @contextlib.contextmanager
    def dirs_screen(self, record, **env):
        """setup on `record` with DOSDRIVE_C set, at the Account Directories screen."""
        self.dbt = os.path.join(self.tmp, "setup.dbt")
        write_record(self.dbt, record)
        env = {"HOME": self.tmp, "DOSDRIVE_C": self.drive_c, "SHELL": "/bin/sh", **env}
        with harness.Session([harness.program("setup")], cwd=self.tmp, env=env) as s:
            s.wait_for(MENU_TITLE)
            s.keys("F4")  # the fourth item of the main menu
            s.wait_for(TITLE)
            yield s

    def close_notice_and_leave(self, s):
        s.wait_for(NOTICE)
        s.keys("Enter")
        self.leave(s)

    def wait_path(self, path, timeout=harness.DEFAULT_TIMEOUT):
        harness.poll_until(lambda: os.path.isdir(path), bool, timeout, lambda _: "%s was never made" % path)

    def test_drive_form_is_completed_on_leaving_the_field(self):
        record = make_record()
        with self.dirs_screen(record) as s:
            s.text("c:account")
            s.wait_for("C:ACCOUNT")
            s.keys("Tab")
            screen = s.wait_for("C:\\ACCOUNT")
            self.assertIn("Dir  01 C:\\ACCOUNT", screen)
            s.keys("Escape")
            self.close_notice_and_leave(s)
        self.assertEqual(self.raw_record(), record)  # Esc saved nothing

    def test_f2_reports_asks_and_makes_the_directory(self):
        record = make_record(acct_dir=["C:\\DATA\\NEW  ;second book"])
        with self.dirs_screen(record) as s:
            s.keys("F2")
            s.wait_for("C:\\DATA\\NEW  does not exist")
            s.keys("Escape")
            s.wait_for("Would you like to create C:\\DATA\\NEW [Y/N]")
            self.assertFalse(os.path.exists(os.path.join(self.drive_c, "data", "NEW")))
            s.text("y")
            s.keys("Enter")
            self.wait_path(os.path.join(self.drive_c, "data", "NEW"))  # inside the existing "data"
            s.wait_until(lambda scr: "[Y/N]" not in scr, "closed the question")
            s.keys("Escape")
            self.close_notice_and_leave(s)

    def test_esc_at_the_question_leaves_without_saving(self):
        record = make_record(acct_dir=["C:\\DATA\\NEW"])
        with self.dirs_screen(record) as s:
            s.keys("Tab")
            s.text("c:\\data")  # present: the only question is the one for slot 01
            s.wait_for("C:\\DATA ")
            s.keys("F2")
            s.wait_for("does not exist")
            s.keys("Escape")
            s.wait_for("[Y/N]")
            s.keys("Escape")
            self.close_notice_and_leave(s)
        self.assertEqual(self.raw_record(), record)
        self.assertFalse(os.path.exists(os.path.join(self.drive_c, "data", "NEW")))

    def test_f1_commits_every_slot_as_69_characters_and_a_nul(self):
        slots = ["C:\\DATA  ;books", "C:\\TAB\tX\x80Y", None, "x" * 69]
        record = make_record(acct_dir=slots)
        with self.dirs_screen(record) as s:
            s.keys("F1")
            s.wait_for(NOTICE)
            data = self.raw_record()
            for i in range(ACCT_SLOTS):
                slot = data[ACCT_DIR + i * ACCT_SLOT:ACCT_DIR + (i + 1) * ACCT_SLOT]
                self.assertTrue(all(0x20 <= b <= 0x7F for b in slot[:69]), (i, slot))
                self.assertEqual(slot[69], 0, i)
            first = data[ACCT_DIR:ACCT_DIR + 69].decode()
            self.assertEqual(first, "C:\\DATA  ;books".ljust(69))
            self.assertEqual(data[ACCT_DIR + ACCT_SLOT:ACCT_DIR + ACCT_SLOT + 69].decode(), "C:\\TAB X Y".ljust(69))
            self.assertEqual(data[:ACCT_DIR] + data[ACCT_DIR + 1050:], record[:ACCT_DIR] + record[ACCT_DIR + 1050:])
            s.keys("Enter")
            self.leave(s)

    def test_f3_opens_a_shell_and_exit_comes_back(self):
        with self.dirs_screen(make_record()) as s:
            s.keys("F3")
            s.wait_for("Type exit to return to setup.")
            s.wait_for("Exit to Return-")
            self.assertEqual(s.pane("#{alternate_on}"), "0")
            self.assertEqual(s.pane("#{mouse_any_flag}"), "0")
            s.text("echo \"[$PROMPT]\"")
            s.keys("Enter")
            s.wait_for("[Exit to Return-$p$g]")
            s.text("exit")
            s.keys("Enter")
            screen = s.wait_for(TITLE)
            self.assertIn("F3  = Go to Dos", screen)
            self.assertIn("Dir  15", screen)
            self.assertEqual(s.pane("#{alternate_on}"), "1")
            self.assertEqual(s.pane("#{mouse_any_flag}"), "1")
            s.keys("Escape")
            self.close_notice_and_leave(s)


if __name__ == "__main__":
    harness.main()
