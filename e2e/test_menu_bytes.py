"""What one move of the main menu's highlight costs on the wire: setup in a
pseudo-terminal of 80 x 25 with TERM=xterm-256color, every byte it writes
counted up to its end.

A run that makes k moves and then leaves with Esc writes the same start and
the same ending as a run that makes none, so the k-th move costs the
difference between the runs with k and with k - 1 moves. Each key goes in
once the program has drawn the answer to the one before (keys typed ahead
count only as the last of them).
"""

import os
import pty
import select
import struct
import fcntl
import subprocess
import termios
import time

import harness
from setupdbt import make_record, write_record

# whiptail's bytes for the same move, measured in the same kind of pty (the
# figure bench/setup_bench.py shows beside setup's is higher for this menu).
WHIPTAIL_DOWN = 78
DOWN = b"\x1b[B"
WORDS = [b"Colors", b"Printer", b"Default Account", b"Account Directories", b"Check Printing", b"Num Lock Key",
         b"Exit"]
DEADLINE = 10.0


class Run:
    """setup in a pty of its own; every byte it writes is kept."""

    def __init__(self, cwd):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", HOME=cwd)
        env.pop("NO_COLOR", None)
        self.proc = subprocess.Popen([harness.program("setup")], cwd=cwd, env=env, stdin=slave, stdout=slave,
                                     stderr=slave, start_new_session=True)
        os.close(slave)
        self.out = b""

    def read_until(self, done, what):
        deadline = time.monotonic() + DEADLINE
        while not done():
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("never %s; written so far: %r" % (what, self.out[-300:]))
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the program has ended and closed the terminal
                chunk = b""
            if not chunk:
                return False
            self.out += chunk
        return True

    def key(self, data, answer):
        start = len(self.out)
        os.write(self.master, data)
        self.read_until(lambda: answer in self.out[start:], "answered %r with %r" % (data, answer))

    def finish(self):
        os.write(self.master, b"\x1b")
        self.read_until(lambda: False, "ended")
        status = self.proc.wait(timeout=DEADLINE)
        os.close(self.master)
        return status


class MenuBytesTest(harness.TestCase):
    def total(self, moves):
        """Bytes written by a run that moves the highlight down `moves` times."""
        run = Run(self.tmp)
        try:
            run.read_until(lambda: b"Exit" in run.out, "showed the menu")
            for k in range(1, moves + 1):
                run.key(DOWN, WORDS[k % 7])
            self.assertEqual(run.finish(), 0)
        finally:
            run.proc.kill()
            run.proc.wait()
        return len(run.out)

    def test_each_down_costs_no_more_than_whiptail(self):
        write_record(os.path.join(self.tmp, "setup.dbt"), make_record())
        totals = [self.total(k) for k in range(8)]
        moves = [b - a for a, b in zip(totals, totals[1:])]
        self.assertTrue(all(0 < m <= WHIPTAIL_DOWN for m in moves), "bytes per Down: %s" % moves)


if __name__ == "__main__":
    harness.main()
