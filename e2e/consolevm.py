"""A real Linux virtual console for end-to-end tests: the distribution's
kernel booted in QEMU (software emulation, no KVM needed) from a small
initramfs built here, with busybox as its shell, the programs under test with
their libraries and loader, and the `linux` terminfo entry.

Keys reach the console's keyboard through QEMU's monitor (`sendkey`), so they
take the whole way a typed key takes: scan code, the kernel's keymap, the
bytes the console sends. A shell on the serial line runs commands in the
guest and reads the console's screen from /dev/vcs1. Every wait polls with a
deadline; nothing sleeps for a fixed time.

Typical use:

    kernel = consolevm.find_kernel()          # None: no kernel on this machine
    vm = consolevm.ConsoleVM(kernel, {"/bin/keytest": path})
    try:
        vm.start()                            # CannotStart: QEMU or the kernel is missing
        vm.run("setsid -c /bin/keytest </dev/tty1 >/dev/tty1 2>&1 &")
        vm.wait_screen(lambda s: "Key tester" in s)
        vm.sendkey("shift-f1")
    finally:
        vm.close()                            # also after a failed start
"""

import functools
import glob
import gzip
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import harness

BOOT_TIMEOUT = 120.0     # software emulation on a busy machine can be slow
COMMAND_TIMEOUT = 60.0
POLL_INTERVAL = 0.05

# Where scripts/deps.sh leaves the kernel taken from the distribution's package.
CACHE_DIR = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.join(os.environ.get("HOME") or "/tmp", ".cache"),
                         "chequesetup", "kernel")

_INIT = """#!/bin/sh
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
stty -echo
echo "@@""BOOTED"
# Commands come a line at a time from the host; none of them reads the serial line.
while IFS= read -r line; do eval "$line" </dev/null; done
"""


class VMError(AssertionError):
    pass


class CannotStart(Exception):
    """QEMU or a kernel is missing, or QEMU refused to start: the test is skipped."""


def find_kernel():
    """The kernel to boot: $CONSOLE_KERNEL, a distribution kernel in /boot, or the
    one scripts/deps.sh extracted from the package; None when there is none."""
    chosen = os.environ.get("CONSOLE_KERNEL")
    if chosen:
        return chosen if os.path.isfile(chosen) else None
    for pattern in ("/boot/vmlinuz-*-amd64", os.path.join(CACHE_DIR, "boot", "vmlinuz-*")):
        found = sorted(p for p in glob.glob(pattern) if os.access(p, os.R_OK))
        if found:
            return found[-1]
    return None


def _libraries(binary):
    """The shared libraries and loader that `binary` needs, as ldd names them."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    paths = []
    for line in out.splitlines():
        m = re.search(r"(/\S+)\s+\(0x", line)
        if m:
            paths.append(m.group(1))
    return paths


def _cpio_newc(entries):
    """A cpio archive in the kernel's "newc" form from (path, mode, data) entries."""
    out = bytearray()

    def add(name, mode, data, ino):
        name_b = name.encode() + b"\0"
        header = "070701" + "".join("%08X" % v for v in (
            ino, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name_b), 0))
        out.extend(header.encode())
        out.extend(name_b)
        out.extend(b"\0" * (-(110 + len(name_b)) % 4))
        out.extend(data)
        out.extend(b"\0" * (-len(data) % 4))

    for ino, (name, mode, data) in enumerate(entries, start=1):
        add(name, mode, data, ino)
    add("TRAILER!!!", 0, b"", 0)
    return bytes(out)


def terminfo_entry(name="linux"):
    for d in ("/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"):
        path = os.path.join(d, name[0], name)
        if os.path.isfile(path):
            return path
    raise CannotStart("no terminfo entry for %r on this machine" % name)


def build_initramfs(path, files):
    """Writes a gzipped initramfs: busybox with its applets, `files` (guest path ->
    host path, or bytes), the libraries of every binary among them, the
    terminfo entry of the console and /init."""
    busybox = shutil.which("busybox")
    if not busybox:
        raise CannotStart("busybox is not installed (scripts/deps.sh installs busybox-static)")
    content = {"/bin/busybox": (0o100755, busybox), "/init": (0o100755, _INIT.encode()),
               "/usr/share/terminfo/l/linux": (0o100644, terminfo_entry())}
    for guest, source in files.items():
        mode = 0o100755 if isinstance(source, str) and os.access(source, os.X_OK) else 0o100644
        content[guest] = (mode, source)
    for guest, (mode, source) in list(content.items()):
        if isinstance(source, str) and mode & 0o111:
            for lib in _libraries(source):
                content.setdefault(lib, (0o100755, os.path.realpath(lib)))

    applets = subprocess.run([busybox, "--list"], capture_output=True, text=True).stdout.split()
    dirs = {"/proc", "/sys", "/dev", "/tmp", "/bin"}
    for guest in content:
        parent = os.path.dirname(guest)
        while parent not in ("/", ""):
            dirs.add(parent)
            parent = os.path.dirname(parent)
    entries = [(d.lstrip("/"), 0o040755, b"") for d in sorted(dirs)]
    for guest, (mode, source) in sorted(content.items()):
        if isinstance(source, str):
            with open(source, "rb") as f:
                source = f.read()
        entries.append((guest.lstrip("/"), mode, source))
    for applet in applets:
        if applet != "busybox" and "/bin/" + applet not in content:
            entries.append(("bin/" + applet, 0o120777, b"busybox"))
    with open(path, "wb") as f:
        f.write(gzip.compress(_cpio_newc(entries), compresslevel=1))


class ConsoleVM:
    """One guest: QEMU with the console on an emulated VGA card (no window), the
    serial line and the monitor on Unix sockets in a directory of the test run's
    own (harness.run_dir(), removed however the run ends)."""

    def __init__(self, kernel, files):
        self.kernel = kernel
        self.files = files
        self._dir = tempfile.TemporaryDirectory(prefix="consolevm-", dir=harness.run_dir())
        self._qemu = None
        self._serial = None
        self._monitor = None
        self._buffer = b""
        self._log = bytearray()

    # ---- lifetime -------------------------------------------------------
    def start(self):
        qemu = shutil.which("qemu-system-x86_64")
        if not qemu:
            raise CannotStart("qemu-system-x86_64 is not installed (scripts/deps.sh installs qemu-system-x86)")
        if not self.kernel:
            raise CannotStart("no kernel to boot: none in /boot and none extracted by scripts/deps.sh")
        d = self._dir.name
        initrd = os.path.join(d, "initrd.gz")
        build_initramfs(initrd, self.files)
        serial_path = os.path.join(d, "serial")
        monitor_path = os.path.join(d, "monitor")
        self._qemu = subprocess.Popen(
            [qemu, "-accel", "tcg", "-m", "256", "-nodefaults", "-no-user-config", "-no-reboot",
             "-display", "none", "-vga", "std",
             "-kernel", self.kernel, "-initrd", initrd,
             "-append", "console=ttyS0 panic=-1 quiet loglevel=3",
             "-monitor", "unix:%s,server=on,wait=off" % monitor_path,
             "-chardev", "socket,id=serial,path=%s,server=on,wait=on" % serial_path,
             "-serial", "chardev:serial"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            preexec_fn=functools.partial(harness.die_with_parent, signal.SIGKILL))  # killed with the test
        self._monitor = self._connect(monitor_path)
        self._serial = self._connect(serial_path)
        self._read_until(b"@@BOOTED", BOOT_TIMEOUT, "the guest to boot")
        self._buffer = b""

    def close(self):
        for s in (self._serial, self._monitor):
            if s:
                s.close()
        if self._qemu and self._qemu.poll() is None:
            self._qemu.kill()
        if self._qemu:
            self._qemu.wait()
            self._qemu.stdout.close()
        self._dir.cleanup()

    def _connect(self, path):
        deadline = time.monotonic() + 30
        while True:
            if self._qemu.poll() is not None:
                out = self._qemu.stdout.read().decode(errors="replace").strip()
                raise CannotStart("QEMU could not start: %s" % (out or "exit status %d" % self._qemu.returncode))
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.connect(path)
                s.setblocking(False)
                return s
            except OSError:
                s.close()
                if time.monotonic() > deadline:
                    raise CannotStart("QEMU never opened %s" % path)
                time.sleep(POLL_INTERVAL)

    # ---- the serial line ------------------------------------------------
    def _read_until(self, marker, timeout, what):
        deadline = time.monotonic() + timeout
        while marker not in self._buffer:
            if self._qemu.poll() is not None:
                raise VMError("QEMU ended (%s) while waiting for %s; serial line:\n%s" % (
                    self._qemu.stdout.read().decode(errors="replace").strip(), what, self.serial_log()))
            if time.monotonic() > deadline:
                raise VMError("timed out waiting for %s; serial line:\n%s" % (what, self.serial_log()))
            readable, _, _ = select.select([self._serial], [], [], max(0.0, deadline - time.monotonic()))
            if not readable:
                continue
            try:
                chunk = self._serial.recv(65536)
            except BlockingIOError:
                continue
            if not chunk:
                # The line closes as QEMU ends: wait for its end, which the checks above report.
                try:
                    self._qemu.wait(max(0.0, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    pass
                continue
            self._buffer += chunk
            self._log += chunk
        at = self._buffer.index(marker)
        before, self._buffer = self._buffer[:at], self._buffer[at + len(marker):]
        return before

    def serial_log(self):
        return bytes(self._log[-4000:]).decode("latin-1")

    def run(self, command, timeout=COMMAND_TIMEOUT, check=True):
        """Runs a shell command in the guest; its output (bytes) and exit status."""
        self._serial.sendall(command.encode() + b'\necho "@@""STATUS $?@@"\n')
        out = self._read_until(b"@@STATUS ", timeout, "command %r" % command)
        status = int(self._read_until(b"@@", timeout, "the status of %r" % command))
        out = out.replace(b"\r\n", b"\n")
        if check and status != 0:
            raise VMError("guest command %r failed (%d): %s" % (command, status, out.decode("latin-1")))
        return out, status

    def read_file(self, guest_path):
        """The bytes of a guest file."""
        out, _ = self.run("od -An -v -tx1 %s" % guest_path)
        return bytes.fromhex(out.decode().replace("\n", " ").replace(" ", ""))

    # ---- the console ----------------------------------------------------
    def screen(self, console=1):
        """The text of a virtual console, 25 lines of 80 characters (code page 437 as latin-1)."""
        text = self.read_file("/dev/vcs%d" % console).decode("latin-1")
        return "\n".join(text[i:i + 80] for i in range(0, len(text), 80))

    def wait_screen(self, predicate, what="the awaited screen", timeout=COMMAND_TIMEOUT, console=1):
        return harness.poll_until(lambda: self.screen(console), predicate, timeout,
                                  lambda s: "the console never showed %s; it shows:\n%s" % (what, s))

    def sendkey(self, name):
        """One key through the monitor, in QEMU's names: "f1", "shift-f3", "alt-tab"."""
        try:
            while self._monitor.recv(65536):  # the monitor's echo and prompts, unread
                pass
        except BlockingIOError:
            pass
        self._monitor.sendall(("sendkey %s\n" % name).encode())
