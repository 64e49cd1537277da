"""setup on a terminal that others write to: stray output scrolls nothing and
Ctrl-L draws everything again; a character set the shell or a stray write
left selected does not come back with the program; the size is read afresh
after the shell and after a stop; keys do nothing while the size notice
hides the screen; mouse reporting works again after every return; output
the program prints to its own terminal is painted over."""

import os

import harness
from setupdbt import make_record
from setupscreen import MENU_TITLE, NOTICE, SetupScreenTest, screen_cells
from test_dirs_screen import TITLE as DIRS_TITLE
from test_redraw import highlighted, looks

SMALL = "Please make this terminal at least 80 x 25."
STRAY = "HELLO from a job"


class SharedTerminalTest(SetupScreenTest):
    def session(self, record=None, **env):
        """setup at its main menu, with the help files and drive C at hand."""
        self.dbt = os.path.join(self.tmp, "setup.dbt")
        with open(self.dbt, "wb") as f:
            f.write(record or make_record())
        drive_c = os.path.join(self.tmp, "drive_c")
        os.makedirs(drive_c, exist_ok=True)
        help_dir = os.path.join(harness.program("build"), "help")
        environment = {"HOME": self.tmp, "PATH": help_dir + ":/usr/bin:/bin", "DOSDRIVE_C": drive_c,
                       "SHELL": "/bin/bash", **env}
        return harness.Session([harness.program("setup")], cwd=self.tmp, env=environment)

    @staticmethod
    def write_to_terminal(s, data):
        """Bytes written to the program's terminal by someone else."""
        with open(s.pane("#{pane_tty}"), "wb", buffering=0) as tty:
            tty.write(data)

    @staticmethod
    def cursor(s):
        return s.pane("#{cursor_flag} #{cursor_x} #{cursor_y}")

    def move(self, s, key, item):
        s.keys(key)
        s.wait_until(lambda _: highlighted(s) == item, "highlighted item %d" % item)

    def assert_plain_letters(self, s, *words):
        """The words are on the screen in letters, not in the line-drawing set."""
        rows = ["".join(c.char if len(c.char) == 1 else "\0" for c in row) for row in screen_cells(s)]
        for word in words:
            self.assertTrue(any(word in row for row in rows), "%r drawn in another character set:\n%s"
                            % (word, s.screen()))

    def shell_from_dirs_screen(self, s):
        s.keys("F4")
        s.wait_for(DIRS_TITLE)
        s.keys("F3")
        self.wait_for_prompt(s)

    @staticmethod
    def wait_for_prompt(s):
        """bash, which takes the terminal for a job of its own, has printed its prompt."""
        s.wait_for(r"Type exit to return to setup\.\n\S", regex=True)

    def back_to_menu_from_dirs_screen(self, s):
        s.keys("Escape")
        s.wait_for(NOTICE)
        s.keys("Enter")
        s.wait_for(MENU_TITLE)

    def click_opens_printer_screen(self, s):
        self.assertEqual(s.pane("#{mouse_any_flag}"), "1")
        s.click(4, 30)  # the menu's second item
        s.wait_for("Please select the port")
        s.keys("Escape")
        s.wait_for(NOTICE)
        s.keys("Enter")
        s.wait_for(MENU_TITLE)

    def test_stray_output_scrolls_nothing_and_ctrl_l_draws_it_all_again(self):
        with self.session() as s:
            s.wait_for(MENU_TITLE)
            self.move(s, "Down", 2)
            self.move(s, "Down", 3)
            picture, cursor = looks(s), self.cursor(s)
            self.move(s, "Up", 2)
            self.move(s, "Up", 1)
            before = looks(s)
            self.write_to_terminal(s, (STRAY + "\r\n").encode())
            s.wait_for(STRAY)
            after = looks(s)
            self.assertEqual(after[1:], before[1:], "the stray line moved the screen")
            self.assertEqual(after[0][len(STRAY):], before[0][len(STRAY):])
            # Drawn where they belong, though the terminal's cursor moved under the program.
            self.move(s, "Down", 2)
            self.move(s, "Down", 3)
            self.assertEqual(looks(s)[1:], picture[1:])
            s.keys("C-l")
            s.wait_until(lambda _: looks(s) == picture, "drew every cell again")
            self.assertEqual(self.cursor(s), cursor)
            self.leave(s)

    def test_ctrl_l_puts_back_attributes_and_character_set_a_writer_left(self):
        with self.session() as s:
            s.wait_for(MENU_TITLE)
            before = looks(s)
            self.write_to_terminal(s, b"\x1b[31;5m\x1b(0" + STRAY.encode())
            s.wait_for(STRAY.lower()[:1])
            s.keys("C-l")
            s.wait_until(lambda _: looks(s) == before, "drew every cell again")
            self.assert_plain_letters(s, "Colors", "Printer", "Setup   Menu")
            self.leave(s)

    def test_character_set_left_by_the_shell_or_during_a_stop_is_not_kept(self):
        with self.session() as s:
            s.wait_for(MENU_TITLE)
            self.shell_from_dirs_screen(s)
            s.text("printf '\\033(0\\016'; exit")
            s.keys("Enter")
            s.wait_for(DIRS_TITLE)
            self.assert_plain_letters(s, "Setup Directories for your Accounts", "Go to Dos")
            self.back_to_menu_from_dirs_screen(s)
            s.suspend()
            self.write_to_terminal(s, b"\x1b(0\x0e")
            s.resume()
            s.wait_for(MENU_TITLE)
            self.assert_plain_letters(s, "Colors", "Printer", "Default Account")
            self.leave(s)

    def test_size_is_read_again_after_the_shell(self):
        with self.session() as s:
            s.wait_for(MENU_TITLE)
            # Smaller in the shell, larger again, exit: the screen is back.
            self.shell_from_dirs_screen(s)
            s.resize(70, 20)
            s.resize(90, 30)
            s.text("exit")
            s.keys("Enter")
            s.wait_for(DIRS_TITLE)
            self.assertEqual(s.pane("#{alternate_on}"), "1")
            # Smaller in the shell and still so at exit: the notice, then the screen.
            s.keys("F3")
            self.wait_for_prompt(s)
            s.resize(70, 20)
            s.text("exit")
            s.keys("Enter")
            s.wait_for(SMALL)
            s.resize(80, 25)
            s.wait_for(DIRS_TITLE)
            self.back_to_menu_from_dirs_screen(s)
            self.click_opens_printer_screen(s)
            self.leave(s)

    def test_size_is_read_again_after_a_stop(self):
        with self.session() as s:
            s.wait_for(MENU_TITLE)
            # (size when stopped, size while stopped): the notice or the screen on continuing.
            for before, during in (((70, 20), (90, 30)), ((70, 20), (75, 24)), ((80, 25), (70, 20)),
                                   ((80, 25), (90, 30))):
                with self.subTest(before=before, during=during):
                    s.resize(*before)
                    s.wait_for(SMALL if too_small(before) else MENU_TITLE)
                    s.suspend()
                    s.resize(*during)
                    s.resume()
                    s.wait_for(SMALL if too_small(during) else MENU_TITLE)
                    s.resize(80, 25)
                    s.wait_for(MENU_TITLE)
                    self.assertNotIn(SMALL, s.screen())
            self.click_opens_printer_screen(s)
            self.leave(s)

    def test_keys_and_clicks_do_nothing_while_the_notice_shows(self):
        with self.session() as s:
            s.wait_for(MENU_TITLE)
            before, record = looks(s), self.raw_record()
            s.resize(79, 25)
            s.wait_for(SMALL)
            s.keys("Down", "Down", "F3", "Enter", "F2", "Enter")
            s.click(4, 30)
            s.text("abc")
            s.resize(80, 25)
            s.wait_for(MENU_TITLE)
            self.assertEqual(looks(s), before)
            self.assertEqual(self.raw_record(), record)
            self.move(s, "Down", 2)
            # The leave keys still leave.
            s.resize(79, 25)
            s.wait_for(SMALL)
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()

    def test_help_printed_to_the_programs_own_terminal_is_painted_over(self):
        with self.session(make_record(printer_port=1), DOSLPT1="/dev/tty") as s:
            s.wait_for(MENU_TITLE)
            before = looks(s)
            s.keys("M-h")
            s.wait_for("Help Screen")
            output = os.path.join(self.tmp, "output")
            s.record_output(output)
            s.keys("F7")
            # The page went to the terminal as printed lines (the screen is never drawn with line ends) ...
            harness.poll_until(lambda: read_bytes(output),
                               lambda data: b" \r\n" in data, harness.DEFAULT_TIMEOUT,
                               lambda data: "the page never reached the terminal: %r" % data[-200:])
            # ... and is painted over; F7 closed the help window.
            s.wait_until(lambda _: looks(s) == before, "painted the screen again after printing")
            self.leave(s)


def too_small(size):
    return size[0] < 80 or size[1] < 25


def read_bytes(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


if __name__ == "__main__":
    harness.main()
