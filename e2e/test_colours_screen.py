"""The Colours screen in a real terminal: the ring of stages, a colour key,
and the record in "setup.dbt" afterwards."""

import harness
from setupdbt import make_record
from setupscreen import NOTICE, SetupScreenTest, cell_colours

# A record whose reserved bytes show any stray write.
RECORD = make_record(reserved_1=bytes(range(70)), reserved_2=bytes(i % 251 for i in range(511)), num_lock_on=1)


class ColoursScreenTest(SetupScreenTest):
    def enter_colours(self, s):
        s.keys("F1")  # the first item of the main menu
        s.wait_for("Select BACKGROUND")

    def test_enter_four_times_leaves_the_record_unchanged_and_saves_it(self):
        with self.setup_on(RECORD) as s:
            self.enter_colours(s)
            self.empty_file()
            for prompt in ("Select MENUS", "Select BOXES", "Select HELP"):
                s.keys("Enter")
                s.wait_for(prompt)
            s.keys("Enter")
            screen = s.wait_for(NOTICE)
            self.assertEqual(screen.splitlines()[20][47:71], NOTICE)  # row 21, column 48
            self.assertEqual(self.raw_record(), RECORD)
            s.keys("Enter")
            self.leave(s)
        self.assertEqual(self.raw_record(), RECORD)

    def test_f3_in_menus_stores_green_and_light_grey(self):
        with self.setup_on(RECORD) as s:
            self.enter_colours(s)
            s.keys("Enter")
            s.wait_until(lambda scr: "Select MENUS" in scr and cell_colours(s, 6, 4) == (30, 46),
                         "showed MENUS in black on cyan, as stored")
            s.keys("F3")
            # The MENUS sample turns light grey on green at once.
            s.wait_until(lambda _: cell_colours(s, 6, 4) == (37, 42), "showed MENUS in grey on green")
            s.keys("Enter")
            # The BOXES stage redraws every sample, which takes the MENUS prompt away: MENUS keeps its new colours.
            s.wait_until(lambda scr: "Select BOXES" in scr and "Select MENUS" not in scr
                         and cell_colours(s, 6, 4) == (37, 42), "redrew MENUS in grey on green")
            # Nothing is written before the screen is left.
            self.assertEqual(self.raw_record(), RECORD)
            s.keys("Enter")
            s.wait_for("Select HELP")
            s.keys("Enter")
            s.wait_for(NOTICE)
            saved = self.record()
            self.assertEqual((saved["menu_bg"], saved["menu_fg"]), (0x2000, 0x0700))
            self.assertEqual(self.raw_record()[8:], RECORD[8:])
            s.keys("Enter")
            self.leave(s)

    def test_up_wraps_from_background_to_help(self):
        with self.setup_on(RECORD) as s:
            self.enter_colours(s)
            s.keys("Up")
            screen = s.wait_for("Select HELP")
            self.assertNotIn("Select BACKGROUND", screen)
            s.keys("Enter")
            s.wait_for(NOTICE)
            s.keys("Enter")
            self.leave(s)
        self.assertEqual(self.raw_record(), RECORD)

    def test_clicks_on_sample_boxes_choose_their_pairs(self):
        # The Ctrl-F pairs, which PuTTY and a Linux console cannot send as keys, by the mouse.
        with self.setup_on(RECORD) as s:
            self.enter_colours(s)
            s.keys("Enter")
            s.wait_for("Select MENUS")
            s.click(23, 16)  # "F3" in the CT row: Ctrl-F3, white on green
            s.wait_until(lambda _: cell_colours(s, 6, 4) == (97, 42), "showed MENUS in white on green")
            s.click(17, 16)  # between the rows of boxes: nothing
            s.keys("Enter")
            s.wait_for("Select BOXES")
            s.keys("Enter")
            s.wait_for("Select HELP")
            s.click(18, 50)  # the top left corner of Shift-F9's box: blue on cyan
            s.wait_until(lambda _: cell_colours(s, 6, 52) == (34, 46), "showed HELP in blue on cyan")
            s.keys("Enter")
            s.wait_for(NOTICE)
            saved = self.record()
            self.assertEqual((saved["menu_bg"], saved["menu_fg"]), (0x2000, 0x0F00))
            self.assertEqual((saved["help_bg"], saved["help_fg"]), (0x3000, 0x0100))
            self.assertEqual(self.raw_record()[8:12], RECORD[8:12])  # BOXES as it was
            s.keys("Enter")
            self.leave(s)


if __name__ == "__main__":
    harness.main()
