"""keytest in a pseudo-terminal that plays the terminal: it answers the
identity queries as a given terminal does (or not at all) and sends the key
strings of a TERM whose entry differs from the built-in families. What
keytest received is read from its --log file."""

import os
import pty
import select
import struct
import fcntl
import subprocess
import termios
import time

import harness

QUERIES = b"\x1b[>c\x1b[>0q\x1b[c"
DEADLINE = 10.0


class Pty:
    """keytest in a pty of its own, with TERM as given; every byte it writes is kept."""

    def __init__(self, cwd, term):
        self.log = os.path.join(cwd, "keys.log")
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM=term, LANG="C.UTF-8", HOME=cwd)
        self.proc = subprocess.Popen([harness.program("keytest"), "--log", self.log], cwd=cwd, env=env, stdin=slave,
                                     stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        self.out = b""

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        os.close(self.master)

    def log_lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def read_until(self, done, what):
        """Reads what keytest writes until done() holds."""
        deadline = time.monotonic() + DEADLINE
        while not done():
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("never %s; the log holds %r" % (what, self.log_lines()))
            ready, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if ready:
                try:
                    self.out += os.read(self.master, 65536)
                except OSError:  # keytest has ended
                    pass

    def logged(self, line):
        self.read_until(lambda: line in self.log_lines(), "logged %r" % line)

    def asked(self):
        """Waits until keytest has asked who the terminal is and shows its box."""
        self.read_until(lambda: QUERIES in self.out and self.log_lines()[:1], "asked who the terminal is")

    def keys_logged(self):
        return [line for line in self.log_lines() if not line.startswith("Terminal: ")]

    def send(self, data, line):
        """Sends what a key sends, and waits until keytest logs `line` for it (and nothing else
        but perhaps the identity, which comes when it comes)."""
        count = len(self.keys_logged())
        os.write(self.master, data)
        self.read_until(lambda: len(self.keys_logged()) > count, "logged anything for %r" % data)
        got = self.keys_logged()[count:]
        if got != [line]:
            raise AssertionError("%r gave %r, not %r" % (data, got, line))

    def end(self):
        os.write(self.master, b"\x03")
        self.read_until(lambda: self.proc.poll() is not None, "ended")
        return self.proc.returncode


class TerminalsTest(harness.TestCase):
    def keytest(self, term):
        run = Pty(self.tmp, term)
        self.addCleanup(run.close)
        return run

    def test_putty_is_known_by_its_answers(self):
        run = self.keytest("xterm")
        run.asked()
        os.write(run.master, b"\x1b[>0;136;0c\x1b[?6c")
        run.logged("Terminal: PuTTY")
        # PuTTY's Shift-F1 and Shift-F10 (its F11 and F20), Ctrl-Left and Ctrl-Right in
        # application cursor mode; the plain keys as before.
        for data, line in ((b"\x1b[23~", "key 0x254  Shift-F1"), (b"\x1b[34~", "key 0x25D  Shift-F10"),
                           (b"\x1b[D", "key 0x273  Ctrl-Left"), (b"\x1b[C", "key 0x274  Ctrl-Right"),
                           (b"\x1bOD", "key 0x24B  Left"), (b"\x1b[11~", "key 0x23B  F1")):
            run.send(data, line)
        self.assertEqual(run.end(), 0)

    def test_a_terminal_that_never_answers_keeps_the_family_keys(self):
        run = self.keytest("xterm")
        run.asked()
        run.send(b"\x1b[23~", "key 0x285  F11")
        run.logged("Terminal: no answer")
        run.send(b"\x1b[1;2P", "key 0x254  Shift-F1")
        self.assertEqual(run.end(), 0)

    def test_a_terminal_without_csi_is_not_asked(self):
        # A VT52 would print the queries; its keys come from its terminfo entry.
        run = self.keytest("vt52")
        run.logged("Terminal: not asked (no CSI sequences)")
        for data, line in ((b"\x1bP", "key 0x23B  F1"), (b"\x1bA", "key 0x248  Up"), (b"\x1bD", "key 0x24B  Left")):
            run.send(data, line)
        self.assertEqual(run.end(), 0)
        self.assertNotIn(b"\x1b[>c", run.out)

    def test_sco_console_keys_from_its_terminfo_entry(self):
        run = self.keytest("cons25")
        run.asked()
        os.write(run.master, b"\x1b[?1;2c")  # only the primary attributes, as a console gives
        run.logged("Terminal: no answer")
        for data, line in ((b"\x1b[M", "key 0x23B  F1"), (b"\x1b[P", "key 0x23E  F4"), (b"\x1b[Q", "key 0x23F  F5"),
                           (b"\x1b[I", "key 0x249  PgUp"), (b"\x1b[G", "key 0x251  PgDn"), (b"\x1b[L", "key 0x252  Ins"),
                           (b"\x7f", "key 0x253  Del"), (b"\x08", "key 0x008  Backspace")):
            run.send(data, line)
        self.assertEqual(run.end(), 0)


if __name__ == "__main__":
    harness.main()
