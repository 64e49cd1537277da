"""The Default Account screen in a real terminal: which files are listed and
the name stored in "setup.dbt"."""

import os
import subprocess

import harness
from setupdbt import make_record
from setupscreen import NOTICE, SetupScreenTest, cell_colours

RECORD = make_record(def_acct="OLD.DB")


class AccountScreenTest(SetupScreenTest):
    def test_home_and_shop_listed_and_shop_stored(self):
        with self.setup_on(RECORD, files=("HOME.DB", "SHOP.DB", "NOTES.TXT")) as s:
            s.keys("F3")  # the third item of the main menu
            # The highlight on the first item is the last thing the list draws.
            s.wait_until(lambda _: "SHOP" in s.screen() and cell_colours(s, 5, 21) != cell_colours(s, 6, 21),
                         "showed the list with HOME highlighted")
            highlight = cell_colours(s, 5, 21)
            rows = s.screen().splitlines()
            self.assertIn("Please select the default account.", rows[1])
            self.assertIn(" Default Account ", rows[3])
            self.assertEqual(rows[4][20:40], "HOME".ljust(20))
            self.assertEqual(rows[5][20:40], "SHOP".ljust(20))
            self.assertIn("[Esc]", rows[6])  # two items only
            self.assertNotIn("NOTES", s.screen())
            # A list acts on the last of several keys typed ahead: wait for the highlight to move.
            s.keys("Down")
            s.wait_until(lambda _: cell_colours(s, 6, 21) == highlight, "highlighted SHOP")
            s.keys("Enter")
            s.wait_for(NOTICE)
            data = self.raw_record()
            self.assertEqual(data[18:38], b"SHOP.DB".ljust(20, b"\0"))
            self.assertEqual(data[:18] + data[38:], RECORD[:18] + RECORD[38:])
            s.keys("Enter")
            self.leave(s)

    def test_a_name_holding_a_tilde_is_left_out(self):
        # A pick list's items end at the first "~": listed, a~b.db would hide HOME and ZED.
        with self.setup_on(RECORD, files=("a~b.db", "home.db", "zed.db")) as s:
            s.keys("F3")
            s.wait_until(lambda _: "ZED" in s.screen() and cell_colours(s, 5, 21) != cell_colours(s, 6, 21),
                         "showed the list with HOME highlighted")
            highlight = cell_colours(s, 5, 21)
            rows = s.screen().splitlines()
            self.assertEqual(rows[4][20:40], "HOME".ljust(20))
            self.assertEqual(rows[5][20:40], "ZED".ljust(20))
            self.assertIn("[Esc]", rows[6])
            self.assertNotIn("~", s.screen())
            s.keys("Down")
            s.wait_until(lambda _: cell_colours(s, 6, 21) == highlight, "highlighted ZED")
            s.keys("Enter")
            s.wait_for(NOTICE)
            self.assertEqual(self.raw_record()[18:38], b"ZED.DB".ljust(20, b"\0"))
            s.keys("Enter")
            self.leave(s)
        result = subprocess.run([harness.program("setupdbt"), "set", self.dbt, "def_acct=a~b.db"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("def_acct=a~b.db: an account file name", result.stderr)
        self.assertEqual(self.raw_record()[18:38], b"ZED.DB".ljust(20, b"\0"))

    def test_no_accounts_writes_nothing(self):
        with self.setup_on(RECORD, files=("NOTES.TXT", "X.DBB")) as s:
            before = os.stat(self.dbt).st_mtime_ns
            s.keys("F3")
            screen = s.wait_for(NOTICE)
            self.assertIn("There are NO accounts in the", screen)
            self.assertIn("Select CREATE in the Vantry", screen)
            s.keys("Enter")
            s.wait_for("Setup   Menu")
            # Not even the same bytes written again.
            self.assertEqual(self.raw_record(), RECORD)
            self.assertEqual(os.stat(self.dbt).st_mtime_ns, before, "setup.dbt was written")
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
