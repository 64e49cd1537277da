"""The Num Lock screen in a real terminal: the answer stored in byte 1252 of
"setup.dbt", saved at once and without a notice."""

import harness
from setupdbt import make_record
from setupscreen import MENU_TITLE, SetupScreenTest

QUESTION = "Turn on Num Lock when a NUMERIC ONLY field is selected [N]/Y?"


class NumLockScreenTest(SetupScreenTest):
    def answer(self, before, typed):
        record = make_record(num_lock_on=before, reserved_2=b"\xA5" * 511)
        with self.setup_on(record) as s:
            s.keys("F6")  # the sixth item of the main menu
            screen = s.wait_for(QUESTION)
            self.assertIn("Num Lock ON/OFF", screen)
            self.assertIn(QUESTION + " N  ", screen)  # always starts from N
            if typed:
                s.text(typed)
                s.wait_for(QUESTION + " " + typed.upper())
            s.keys("Enter")
            s.wait_until(lambda scr: MENU_TITLE in scr and QUESTION not in scr, "went back to the main menu")
            data = self.raw_record()
            self.assertEqual(data[:1252] + data[1253:], record[:1252] + record[1253:])
            self.leave(s)
            return data[1252]

    def test_y_then_enter_stores_1(self):
        self.assertEqual(self.answer(0, "y"), 1)

    def test_enter_alone_stores_0(self):
        self.assertEqual(self.answer(1, ""), 0)


if __name__ == "__main__":
    harness.main()
