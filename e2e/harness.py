"""End-to-end harness: runs a program of the project in a real terminal (tmux).

Each Session starts its own tmux server (its own socket through -L, an empty
configuration, no status line) with one 80 x 25 pane that runs the program
under a small wrapper. The wrapper records the terminal modes before and
after, and when the program ends prints its exit status, so a test can check
that the program left the terminal as it found it. The server is always
killed at the end.

A run of a test file keeps everything it makes in one private directory:
tmux's sockets (TMUX_TMPDIR), the sessions' files and the tests' scratch
directories. The directory, and every tmux server with a socket in it, go
when the run ends, however it ends: at a normal exit the run cleans up
itself; when it is killed (CTest's timeout sends SIGKILL) a watchdog process,
outside the test's process tree, sees the run's end of a pipe close and does
the same.

Typical use in a test file (registered in CTest by e2e/CMakeLists.txt, which
passes the programs as name=path arguments):

    import harness

    class KeytestTest(harness.TestCase):
        def test_f1(self):
            with harness.Session([harness.program("keytest")], cwd=tmpdir,
                                 env={"HOME": tmpdir}) as s:
                s.wait_for("Key tester")
                s.keys("F1")                # tmux key names: F1, S-F1, C-F7, M-x, Up, NPage, BTab, Escape
                s.wait_for("key 0x23B")
                s.raw("1b5b3c303b353b354d")  # raw bytes in hex
                s.wait_for(r"click row \\d+", regex=True)
                s.keys("C-c")
                self.assertEqual(s.wait_exit(), 0)
                s.assert_clean()

    if __name__ == "__main__":
        harness.main()

Waits poll the screen until a deadline (DEFAULT_TIMEOUT seconds); there are
no fixed sleeps. On a failed wait the exception carries the screen as it was.
"""

import atexit
import ctypes
import itertools
import os
import re
import shlex
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

_sessions = itertools.count()
_run_dir = None
_run_alive = None  # the pipe end whose closing tells the watchdog the run is over

DEFAULT_TIMEOUT = 10.0
POLL_INTERVAL = 0.02

# name -> path of the project's programs, from the command line (name=path).
PROGRAMS = {}

_EXIT_RE = re.compile(r"\[e2e exit (\d+) tty (same|changed)\]")

# Runs the program as a job of its own (so it can be suspended), then
# reports its status and whether the terminal modes came back, and keeps the
# pane open so the screen can still be read. A program stopped by SIGSTOP
# (147) or SIGTSTP (148) is announced with "[e2e stopped]" and continued by
# a line feed (see resume()).
_WRAPPER = r'''
set -m
trap true INT
before=$(stty -g)
"$@"
status=$?
while [ "$status" -eq 147 ] || [ "$status" -eq 148 ]; do
    printf '\n[e2e stopped]\n'
    read -r _
    fg >/dev/null
    status=$?
done
after=$(stty -g)
if [ "$before" = "$after" ]; then tty=same; else tty=changed; fi
printf '\n[e2e exit %s tty %s]\n' "$status" "$tty"
exec sleep 100000
'''


def run_dir():
    """The run's private directory, made (with its watchdog) on first use."""
    global _run_dir, _run_alive
    if _run_dir is None:
        _run_dir = tempfile.mkdtemp(prefix="e2e-run-")
        os.environ["TMUX_TMPDIR"] = _run_dir  # tmux -L puts its sockets here
        readable, _run_alive = os.pipe()
        # The watchdog forks and its first process ends at once, so CTest,
        # which kills the test's process tree, never finds the one that waits.
        subprocess.run([sys.executable, os.path.abspath(__file__), "--watchdog", str(readable), _run_dir],
                       pass_fds=(readable,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        os.close(readable)
        atexit.register(_clean_up, _run_dir)
    return _run_dir


def _clean_up(directory):
    """Kills every tmux server with a socket under `directory`, then removes it."""
    for parent, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(parent, name)
            if stat.S_ISSOCK(os.lstat(path).st_mode):
                subprocess.run(["tmux", "-S", path, "kill-server"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(directory, ignore_errors=True)


def _watchdog(readable, directory):
    """Waits, detached, until the run's end of the pipe closes, then cleans up after it."""
    if os.fork():
        os._exit(0)
    os.setsid()
    while os.read(readable, 1):
        pass
    _clean_up(directory)


def program(name):
    """The path of one of the project's programs, as CMake passed it."""
    if name not in PROGRAMS:
        raise KeyError("program %r not given on the command line (name=path)" % name)
    return PROGRAMS[name]


_PR_SET_PDEATHSIG = 1


def die_with_parent(sig):
    """In a child before exec: the kernel sends it `sig` when the test process ends,
    however it ends (SIGKILL included). For preexec_fn: functools.partial(die_with_parent, sig)."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, sig, 0, 0, 0)


class WaitTimeout(AssertionError):
    pass


def poll_until(read, predicate, timeout, failure):
    """Calls read() until predicate holds for what it gives, and returns that; at the
    deadline raises WaitTimeout with the text failure(last value)."""
    deadline = time.monotonic() + timeout
    while True:
        value = read()
        if predicate(value):
            return value
        if time.monotonic() > deadline:
            raise WaitTimeout(failure(value))
        time.sleep(POLL_INTERVAL)


class Session:
    """One program running in a fresh tmux server at 80 x 25 (by default)."""

    def __init__(self, argv, cwd=None, env=None, term="tmux-256color", width=80, height=25):
        self.argv = list(argv)
        self.cwd = cwd or os.getcwd()
        self.env = dict(env or {})
        self.term = term
        self.width = width
        self.height = height
        self.socket = "e2e-%d-%d" % (os.getpid(), next(_sessions))
        self._dir = tempfile.TemporaryDirectory(prefix="e2e-", dir=run_dir())
        self._status = None
        self.tty_same = None
        self._exe = shutil.which(self.argv[0], path=os.environ.get("PATH", "")) or self.argv[0]

    # ---- lifetime -------------------------------------------------------
    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def start(self):
        conf = os.path.join(self._dir.name, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\n")
            f.write("set -g escape-time 0\n")
            f.write("set -g default-shell /bin/sh\n")
            f.write("set -g history-limit 0\n")
        wrapper = os.path.join(self._dir.name, "run.sh")
        with open(wrapper, "w") as f:
            f.write(_WRAPPER)
        env = {"TERM": self.term, "LANG": os.environ.get("LANG", "C.UTF-8")}
        env.update(self.env)
        command = "exec env %s sh %s %s" % (
            " ".join(shlex.quote("%s=%s" % kv) for kv in env.items()),
            shlex.quote(wrapper),
            " ".join(shlex.quote(a) for a in self.argv))
        self._tmux("-f", conf, "new-session", "-d", "-s", "e2e", "-x", str(self.width),
                   "-y", str(self.height), "-c", self.cwd, command)

    def close(self):
        """Kills the tmux server (and with it anything still running)."""
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._dir.cleanup()

    # ---- input ----------------------------------------------------------
    def keys(self, *names):
        """Sends keys by tmux name (F1, S-F1, C-F7, M-F1, M-h, Up, NPage, BTab, Escape, a, C-c)."""
        self._tmux("send-keys", "-t", "e2e", *names)

    def text(self, text):
        """Types text literally."""
        self._tmux("send-keys", "-t", "e2e", "-l", text)

    def raw(self, hex_bytes):
        """Sends raw bytes given in hexadecimal ("1b5b41" or "1b 5b 41")."""
        data = bytes.fromhex(hex_bytes.replace(" ", ""))
        self._tmux("send-keys", "-t", "e2e", "-H", *["%02x" % b for b in data])

    def click(self, row, column):
        """A left click at a 1-based cell, as an SGR mouse report (press and release)."""
        self.raw(("\x1b[<0;%d;%dM" % (column, row)).encode().hex())
        self.raw(("\x1b[<0;%d;%dm" % (column, row)).encode().hex())

    def record_output(self, path):
        """Appends everything the program writes to its terminal from now on to `path`."""
        self._tmux("pipe-pane", "-t", "e2e", "-o", "cat >> %s" % shlex.quote(path))

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    # ---- screen ---------------------------------------------------------
    def screen(self, attributes=False):
        """The pane's text, one string with a line per row; with `attributes`,
        with the escape sequences of colours and attributes in it."""
        return self._tmux("capture-pane", "-p", *(["-e"] if attributes else []), "-t", "e2e").stdout

    def wait_for(self, pattern, timeout=DEFAULT_TIMEOUT, regex=False):
        """Waits until the screen shows `pattern` (text, or a regex); returns the screen."""
        return poll_until(self.screen, lambda screen: re.search(pattern, screen) if regex else pattern in screen,
                          timeout, lambda screen: "screen never showed %r; it shows:\n%s" % (pattern, screen))

    def wait_until(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        """Waits until predicate(screen) is true."""
        return poll_until(self.screen, predicate, timeout,
                          lambda screen: "never %s; the screen shows:\n%s" % (what, screen))

    def pane(self, fmt):
        """A tmux format of the pane, e.g. "#{alternate_on}"."""
        return self._tmux("display-message", "-p", "-t", "e2e", fmt).stdout.strip()

    # ---- the process ----------------------------------------------------
    def pid(self, timeout=DEFAULT_TIMEOUT):
        """The program's process id (the wrapper's child)."""
        shell = int(self.pane("#{pane_pid}"))
        deadline = time.monotonic() + timeout
        while True:
            try:
                with open("/proc/%d/task/%d/children" % (shell, shell)) as f:
                    children = f.read().split()
            except OSError:
                children = []
            # The program, not a command of the wrapper that may be running.
            for child in children:
                try:
                    exe = os.readlink("/proc/%s/exe" % child)
                except OSError:
                    continue
                if os.path.realpath(exe) == os.path.realpath(self._exe):
                    return int(child)
            if time.monotonic() > deadline:
                raise WaitTimeout("the program never started")
            time.sleep(POLL_INTERVAL)

    def signal(self, sig):
        os.kill(self.pid(), sig)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end; its status as the shell gives it (128 + n for signal n)."""
        screen = self.wait_for(_EXIT_RE.pattern, timeout, regex=True)
        m = _EXIT_RE.search(screen)
        self._status = int(m.group(1))
        self.tty_same = m.group(2) == "same"
        return self._status

    def assert_clean(self):
        """After wait_exit: terminal modes as before, main screen, no mouse reporting, cursor shown."""
        problems = []
        if not self.tty_same:
            problems.append("terminal modes changed")
        for fmt, want, what in (("#{alternate_on}", "0", "still on the alternate screen"),
                                ("#{mouse_any_flag}", "0", "mouse reporting (1003) left on"),
                                ("#{mouse_sgr_flag}", "0", "SGR mouse (1006) left on"),
                                ("#{mouse_standard_flag}", "0", "mouse reporting (1000) left on"),
                                ("#{cursor_flag}", "1", "cursor left hidden")):
            if self.pane(fmt) != want:
                problems.append(what)
        if problems:
            raise AssertionError("terminal not clean: %s\n%s" % (", ".join(problems), self.screen()))

    def suspend(self):
        """Sends SIGTSTP and waits until the program has stopped and the shell took over."""
        self.signal(signal.SIGTSTP)
        self.wait_for("[e2e stopped]")

    def resume(self):
        """Continues a stopped program in the foreground, as fg does."""
        # A line feed ends the wrapper's read even in the raw mode a SIGSTOP leaves behind.
        self._tmux("send-keys", "-t", "e2e", "C-j")

    def kill_pane(self):
        """Closes the pane as a user closing the window would (the program gets SIGHUP)."""
        pid = self.pid()
        self._tmux("kill-pane", "-t", "e2e")
        return pid

    # ---- internals ------------------------------------------------------
    def _tmux(self, *args):
        result = subprocess.run(["tmux", "-L", self.socket] + list(args),
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise RuntimeError("tmux %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result


def process_gone(pid, timeout=DEFAULT_TIMEOUT):
    """Waits until process `pid` no longer runs (or is a zombie); True when it went."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().split(") ")[-1].startswith("Z"):
                    return True
        except OSError:
            return True
        time.sleep(POLL_INTERVAL)
    return False


class TestCase(unittest.TestCase):
    """A test case with a fresh scratch directory in self.tmp."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory(prefix="e2e-work-", dir=run_dir())
        self.tmp = self._tmp.name

    def tearDown(self):
        self._tmp.cleanup()


def main(exit=True):
    """Takes name=path arguments into PROGRAMS, then runs the tests of the calling module;
    without `exit`, returns unittest's program (its result in .result)."""
    rest = [sys.argv[0]]
    for arg in sys.argv[1:]:
        name, sep, path = arg.partition("=")
        if sep and not arg.startswith("-"):
            PROGRAMS[name] = path
        else:
            rest.append(arg)
    return unittest.main(module="__main__", argv=rest, exit=exit)


__all__ = ["Session", "TestCase", "WaitTimeout", "die_with_parent", "poll_until", "program", "process_gone", "run_dir",
           "main"]

if __name__ == "__main__" and sys.argv[1:2] == ["--watchdog"]:
    _watchdog(int(sys.argv[2]), sys.argv[3])
