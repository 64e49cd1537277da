"""Real-terminal harness: runs a program of the project in a real terminal
emulator (xterm, urxvt, or GNU screen inside xterm) on a private Xvfb
display, types with xdotool and clicks with it.

What the program received is read from files, never from the window: keytest
writes every line it shows to its --log file, setup leaves its settings file
and its exit status. The program runs under a small wrapper that notes the
terminal modes before and after, writes the exit status to a file, and then
records the raw bytes of every key typed after the program ended, so a test
can check that the program gave the terminal back as it found it (keys in
keypad local mode, Alt as the terminal's own setting, no mouse reports).

    import xterm_harness as xh

    class Keys(xh.TestCase):
        def test_f1(self):
            with xh.Terminal("xterm", [harness.program("keytest"), "--log", log], cwd=self.tmp) as t:
                t.wait_file(log, lambda text: "TERM=" in text)
                t.keys("F1")
                ...

    if __name__ == "__main__":
        xh.main()

The display is started once per test file, on a display number that Xvfb
picks itself (-displayfd), so runs side by side never meet. When no X display
can be started at all the whole file is skipped with exit status 77, which
CTest reports as a skip (SKIP_RETURN_CODE). Every wait polls a file or a
window with a deadline; there are no fixed sleeps. Xvfb and the terminals
end with the test process however it ends (the kernel signals them when it
goes), and GNU screen is told to quit rather than detach.
"""

import contextlib
import fcntl
import functools
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

import harness

SKIP_STATUS = 77
# A wait with no time limit as /proc/PID/syscall shows it: poll(2) with timeout -1, or ppoll(2) with
# no timeout (x86-64 and AArch64 numbers).
UNTIMED_WAITS = {("7", "0xffffffff"), ("7", "0xffffffffffffffff"), ("271", "0x0"), ("73", "0x0")}

# The terminals as a user would start them: 80 x 25 at the top left, an
# inner border of 2 pixels (which the pointer arithmetic relies on), urxvt
# without its scroll bar. Resources beyond these are the packages' defaults.
TERMINALS = {
    "xterm": ["xterm", "-geometry", "80x25+0+0", "-b", "2"],
    "urxvt": ["urxvt", "-geometry", "80x25+0+0", "-b", "2", "+sb"],
}

# Runs the program, then records what the terminal sends once it has ended.
_WRAPPER = r'''
before=$(stty -g)
sh -c 'echo $$ > "$0"; exec "$@"' "$XH_PID" "$@"
status=$?
after=$(stty -g)
if [ "$before" = "$after" ]; then tty=same; else tty=changed; fi
echo "$status $tty" > "$XH_STATUS.new" && mv "$XH_STATUS.new" "$XH_STATUS"
exec "$XH_PYTHON" "$XH_READER" "$XH_AFTER"
'''

# Logs each read from the terminal as hex, one read a line, in raw mode.
_READER = r'''
import os, sys, tty
tty.setraw(0)
out = open(sys.argv[1], "a", buffering=1)
out.write("ready\n")
while True:
    data = os.read(0, 1024)
    if not data:
        break
    out.write(data.hex(" ") + "\n")
'''


class NoDisplay(Exception):
    pass


# Xvfb and the terminals get SIGTERM when the test process ends, even by SIGKILL.
_die_with_parent = functools.partial(harness.die_with_parent, signal.SIGTERM)


class Display:
    """A private Xvfb server; `name` is the DISPLAY value."""

    def __init__(self):
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            raise NoDisplay("Xvfb is not installed")
        read_end, write_end = os.pipe()
        self._log = tempfile.TemporaryFile()
        try:
            self.process = subprocess.Popen(
                [xvfb, "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=(write_end,), stdout=self._log, stderr=self._log, start_new_session=True,
                preexec_fn=_die_with_parent)
        except OSError as e:
            raise NoDisplay("Xvfb cannot be started: %s" % e)
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + harness.DEFAULT_TIMEOUT
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self._log.seek(0)
                    log = self._log.read().decode(errors="replace")[-300:]
                    self.close()
                    raise NoDisplay("Xvfb did not start: %s" % log)
                # Xvfb writes the number once it listens; its end closing wakes the wait too.
                readable, _, _ = select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))
                if not readable:
                    continue
                chunk = os.read(pipe.fileno(), 16)
                if chunk == b"":
                    # Xvfb is ending without a number: wait for it, then the check above says why.
                    try:
                        self.process.wait(max(0.0, deadline - time.monotonic()))
                    except subprocess.TimeoutExpired:
                        pass
                number += chunk
        self.name = ":" + number.decode().strip()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=harness.DEFAULT_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()


_display = None


def display():
    """The file's display, started on first use (NoDisplay when it cannot be)."""
    global _display
    if _display is None:
        _display = Display()
    return _display


def xdotool(*args):
    result = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True,
                            env=dict(os.environ, DISPLAY=display().name), timeout=harness.DEFAULT_TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), result.stderr.strip()))
    return result.stdout


def wait_until(predicate, what, timeout=harness.DEFAULT_TIMEOUT):
    """Calls predicate() until it gives a true value, and returns that."""
    return harness.poll_until(predicate, bool, timeout, lambda _: "never " + what)


def read_text(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Terminal:
    """One program in a real terminal emulator on the file's display.

    kind: "xterm" or "urxvt"; with `in_screen`, GNU screen runs inside the
    terminal and the program inside screen, with `screenrc` lines added to
    its configuration. `resources` are X resources for the terminal
    ("XTerm*metaSendsEscape: true").
    """

    def __init__(self, kind, argv, cwd, env=None, resources=(), in_screen=False, screenrc=()):
        self.kind = kind
        self.argv = list(argv)
        self.cwd = cwd
        self.env = dict(env or {})
        self.resources = list(resources)
        self.in_screen = in_screen
        self.screenrc = list(screenrc)
        # In the run's directory, so a killed run leaves nothing behind either.
        self._dir = tempfile.TemporaryDirectory(prefix="xh-", dir=harness.run_dir())
        self.after_log = os.path.join(self._dir.name, "after.log")
        self._status_file = os.path.join(self._dir.name, "status")
        self._pid_file = os.path.join(self._dir.name, "pid")
        self.process = None
        self.window = None
        self.tty_same = None
        self._screendir = None

    def __enter__(self):
        with contextlib.ExitStack() as cleanup:
            cleanup.callback(self.close)  # a start that fails leaves nothing running
            self.start()
            cleanup.pop_all()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        wrapper = os.path.join(self._dir.name, "run.sh")
        reader = os.path.join(self._dir.name, "reader.py")
        with open(wrapper, "w") as f:
            f.write(_WRAPPER)
        with open(reader, "w") as f:
            f.write(_READER)
        env = {k: v for k, v in os.environ.items() if k not in ("TERM", "STY", "TMUX", "WINDOW", "COLUMNS", "LINES")}
        env.update({"DISPLAY": display().name, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": self._dir.name,
                    "XH_PID": self._pid_file, "XH_STATUS": self._status_file, "XH_AFTER": self.after_log,
                    "XH_READER": reader, "XH_PYTHON": sys.executable})
        env.update(self.env)
        command = ["sh", wrapper] + self.argv
        if self.in_screen:
            screendir = os.path.join(self._dir.name, "screens")
            # screen's socket, SCREENDIR/PID.xh, must fit a UNIX socket address (107 bytes and a NUL):
            # 52 bytes at most under /tmp (Linux's process ids have 7 digits at most), so only a long
            # TMPDIR could break it.
            longest = os.path.join(screendir, "4194303.xh")
            if len(os.fsencode(longest)) > 107:
                raise RuntimeError("GNU screen's socket path would be too long (%s); use a shorter TMPDIR" % longest)
            os.mkdir(screendir, 0o700)
            rc = os.path.join(self._dir.name, "screenrc")
            with open(rc, "w") as f:
                # Without autodetach, screen ends with its window when the terminal goes.
                f.write("".join(line + "\n" for line in ["startup_message off", "autodetach off"] + self.screenrc))
            env["SCREENDIR"] = screendir
            self._screendir = screendir
            command = ["screen", "-c", rc, "-S", "xh"] + command
        argv = list(TERMINALS[self.kind])
        for resource in self.resources:
            argv += ["-xrm", resource]
        self.process = subprocess.Popen(argv + ["-e"] + command, cwd=self.cwd, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True, preexec_fn=_die_with_parent)
        self.window = wait_until(self._find_window, "saw the %s window" % self.kind)
        # No window manager: keyboard focus follows the pointer.
        self.point_at(12, 40)

    def _find_window(self):
        if self.process.poll() is not None:
            raise RuntimeError("%s ended at once (status %s)" % (self.kind, self.process.returncode))
        try:
            found = xdotool("search", "--onlyvisible", "--pid", self.process.pid).split()
        except RuntimeError:
            return None
        return found[0] if found else None

    def close(self):
        if self._screendir is not None:
            subprocess.run(["screen", "-S", "xh", "-X", "quit"], env=dict(os.environ, SCREENDIR=self._screendir),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=harness.DEFAULT_TIMEOUT)
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(timeout=harness.DEFAULT_TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self._dir.cleanup()

    # ---- the program ----------------------------------------------------
    def pid(self):
        """The program's process id, once it runs."""
        text = wait_until(lambda: read_text(self._pid_file).strip(), "saw the program start")
        return int(text)

    def _tty(self):
        return os.readlink("/proc/%d/fd/0" % self.pid())

    def _tty_call(self, call):
        fd = os.open(self._tty(), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return call(fd)
        finally:
            os.close(fd)

    def wait_raw(self, timeout=harness.DEFAULT_TIMEOUT):
        """Waits until the program has put its terminal into raw mode (it has started the screen)."""
        wait_until(lambda: self._tty_call(lambda fd: not termios.tcgetattr(fd)[3] & termios.ICANON),
                   "saw the terminal in raw mode", timeout)

    def _reads(self):
        """How many read calls the program has made."""
        with open("/proc/%d/io" % self.pid()) as f:
            return int(dict(line.split(": ") for line in f.read().splitlines())["syscr"])

    def _idle(self):
        """The program waits in poll() with no time limit (not for the rest of an Esc sequence),
        and nothing typed is left unread."""
        with open("/proc/%d/syscall" % self.pid()) as f:
            call = f.read().split()  # number, then the arguments: poll(fds, count, timeout)
        waiting = len(call) > 3 and (call[0], call[3]) in UNTIMED_WAITS
        unread = self._tty_call(lambda fd: struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0])
        return waiting and unread == 0

    def wait_idle(self, timeout=harness.DEFAULT_TIMEOUT):
        wait_until(self._idle, "saw the program wait for input", timeout)

    def key_taken(self, key, timeout=harness.DEFAULT_TIMEOUT):
        """Types one key and waits until the program has read it and waits for the next:
        the program's wait loops act on the last of several keys waiting at once."""
        try:
            self.wait_idle(timeout)
            before = self._reads()
            self.keys(key)
            wait_until(lambda: self._reads() > before, "saw the program read %s" % key, timeout)
            self.wait_idle(timeout)
        except FileNotFoundError:
            raise AssertionError("the program ended before it took %s (status %s)"
                                 % (key, read_text(self._status_file).strip() or "unknown"))

    def wait_exit(self, timeout=harness.DEFAULT_TIMEOUT):
        """The program's exit status; also notes whether the terminal modes came back (tty_same)."""
        text = wait_until(lambda: read_text(self._status_file).strip(), "saw the program end", timeout)
        status, tty = text.split()
        self.tty_same = tty == "same"
        return int(status)

    def after_exit(self, keys, timeout=harness.DEFAULT_TIMEOUT):
        """Types `keys` (one xdotool name each) after the program ended: the bytes each sent, as hex."""
        wait_until(lambda: read_text(self.after_log).startswith("ready\n"), "saw the shell side ready", timeout)
        sent = []
        for key in keys:
            count = len(read_text(self.after_log).splitlines())
            self.keys(key)
            wait_until(lambda: len(read_text(self.after_log).splitlines()) > count, "saw %s after the exit" % key)
            sent.append(" ".join(read_text(self.after_log).splitlines()[count:]))
        return sent

    def mouse_after_exit(self):
        """Moves and clicks after the program ended, then a key: what arrived before the key (hex)."""
        wait_until(lambda: read_text(self.after_log).startswith("ready\n"), "saw the shell side ready")
        count = len(read_text(self.after_log).splitlines())
        self.point_at(3, 3)
        self.point_at(4, 10)
        xdotool("click", "1")
        self.keys("z")
        wait_until(lambda: read_text(self.after_log).rstrip().endswith("7a"), "saw z after the moves")
        return read_text(self.after_log).splitlines()[count:]

    # ---- what it shows -------------------------------------------------
    def picture(self, first_row=1, last_row=25):
        """The window's pixels (xwd) of cell rows first_row..last_row (1-based), one bytes
        object per pixel row: equal pictures show the same."""
        data = subprocess.run(["xwd", "-silent", "-id", self.window], capture_output=True, check=True,
                              env=dict(os.environ, DISPLAY=display().name), timeout=harness.DEFAULT_TIMEOUT).stdout
        fields = struct.unpack(">25I", data[:100])  # the header, big-endian
        header_size, height, bytes_per_line, colours = fields[0], fields[5], fields[12], fields[19]
        start = header_size + colours * 12
        cell_h = (height - 4) / 25
        top, bottom = int(2 + (first_row - 1) * cell_h), int(2 + last_row * cell_h)
        return [data[start + y * bytes_per_line:start + (y + 1) * bytes_per_line] for y in range(top, bottom)]

    def write_to_terminal(self, data):
        """Bytes written to the program's terminal by another program."""
        fd = os.open(self._tty(), os.O_WRONLY | os.O_NOCTTY)
        try:
            os.write(fd, data)
        finally:
            os.close(fd)

    # ---- input ----------------------------------------------------------
    def keys(self, *names):
        """Types keys by X key name ("F1", "shift+F1", "alt+h", "Next", "Escape"); the pointer
        stays in the window, so the window has the focus."""
        xdotool("key", *names)

    def geometry(self):
        out = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(out["WIDTH"]), int(out["HEIGHT"])

    def cell_centre(self, row, column):
        """Window pixel of the middle of a 1-based cell."""
        width, height = self.geometry()
        cell_w = (width - 4) / 80
        cell_h = (height - 4) / 25
        return int(2 + (column - 0.5) * cell_w), int(2 + (row - 0.5) * cell_h)

    def point_at(self, row, column):
        x, y = self.cell_centre(row, column)
        xdotool("mousemove", "--window", self.window, x, y)

    def click(self, row, column):
        self.point_at(row, column)
        xdotool("click", "1")

    def drag(self, cells):
        """Presses the left button on the first cell, moves through the others, releases on the last."""
        self.point_at(*cells[0])
        xdotool("mousedown", "1")
        for cell in cells[1:]:
            self.point_at(*cell)
        xdotool("mouseup", "1")


def log_lines(path):
    return read_text(path).splitlines()


class TestCase(harness.TestCase):
    """A test case with a scratch directory (self.tmp) and the file's display."""


def main():
    """Starts the display, then runs the calling module's tests as harness.main does;
    exits with SKIP_STATUS when no X display can be started."""
    try:
        display()
    except NoDisplay as e:
        print("SKIPPED: no X display can be started (%s); the tests in real terminals did not run." % e)
        sys.exit(SKIP_STATUS)
    try:
        program = harness.main(exit=False)
    finally:
        _display.close()
    sys.exit(0 if program.result.wasSuccessful() else 1)


__all__ = ["Terminal", "TestCase", "display", "log_lines", "main", "read_text", "wait_until", "xdotool"]
