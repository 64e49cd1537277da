#!/usr/bin/env python3
"""Measures `setup` in a pseudo-terminal of 80 x 25 (not run by the tests):

  - first frame: time from start until the main menu has been written;
  - idle CPU at the main menu over a few seconds;
  - bytes written to the terminal for each move of the highlight in the
    main menu (Down, then Up, around the seven items), and in the same run
    the same moves in a whiptail menu of the same seven items (Down and Up
    through them: whiptail's list does not wrap), when whiptail is
    installed (scripts/deps.sh bench installs it).

Targets: first frame within 50 ms, idle CPU below 0.5 %, a Down in no more
bytes than whiptail's. Usage: bench/setup_bench.py [path/to/setup]
[path/to/setupdbt] (defaults: build/setup/setup and build/tools/setupdbt);
BENCH_TERM sets TERM (default xterm-256color).
"""

import fcntl
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SETUP = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/setup/setup")
SETUPDBT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build/tools/setupdbt")
DOWN, UP, ESC = b"\x1b[B", b"\x1b[A", b"\x1b"
IDLE_SECONDS = 5.0
ITEMS = ["         Colors            ", "         Printer           ", "     Default Account       ",
         "    Account Directories    ", "     Check Printing        ", "      Num Lock Key         ",
         "          Exit             "]


def read_for(fd, seconds, until=None):
    """Everything the program writes within `seconds`, or until `until` shows."""
    out = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        if until is not None and until(out):
            break
    return out


def read_until_quiet(fd, quiet=0.15, limit=2.0):
    """Output until nothing more comes for `quiet` seconds."""
    out = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        out += chunk
    return out


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def whiptail_moves(env):
    """Bytes per move in a whiptail menu of the same items, in the same kind of pty; None without whiptail."""
    program = shutil.which("whiptail")
    if program is None:
        return None
    argv = [program, "--title", " Setup   Menu ", "--notags", "--menu", "", "15", "40", "7"]
    for number, item in enumerate(ITEMS, 1):
        argv += [str(number), item]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    proc = subprocess.Popen(argv, env=env, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
    os.close(slave)
    read_for(master, 5.0, until=lambda b: b"Exit" in b)
    read_until_quiet(master)
    sizes = []
    for key in [DOWN] * 6 + [UP] * 6:
        os.write(master, key)
        sizes.append(len(read_until_quiet(master)))
    os.write(master, ESC)
    read_for(master, 3.0)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    os.close(master)
    return sizes


def main():
    work = tempfile.mkdtemp(prefix="setup-bench.")
    subprocess.run([SETUPDBT, "new", os.path.join(work, "setup.dbt")], check=True)

    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = dict(os.environ, TERM=os.environ.get("BENCH_TERM", "xterm-256color"),
               PATH=work + ":" + os.environ.get("PATH", ""))
    env.pop("NO_COLOR", None)

    start = time.monotonic()
    proc = subprocess.Popen([SETUP], cwd=work, env=env, stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True)
    os.close(slave)
    first = read_for(master, 5.0, until=lambda b: len(b) > 0)
    first_byte_ms = (time.monotonic() - start) * 1000
    shown = first
    if b"Exit" not in shown:
        shown += read_for(master, 5.0, until=lambda b: b"Exit" in first + b)
    menu_ms = (time.monotonic() - start) * 1000
    if b"Exit" not in shown:
        print("the main menu never appeared; output:", shown[:400])
        proc.kill()
        return 1
    read_until_quiet(master)

    time.sleep(1.0)
    ticks0, t0 = cpu_ticks(proc.pid), time.monotonic()
    time.sleep(IDLE_SECONDS)
    ticks1, t1 = cpu_ticks(proc.pid), time.monotonic()
    idle_cpu = (ticks1 - ticks0) / os.sysconf("SC_CLK_TCK") / (t1 - t0) * 100

    sizes = []
    move_bytes = b""
    for key in [DOWN] * 7 + [UP] * 7:
        os.write(master, key)
        move_bytes = read_until_quiet(master)
        sizes.append(len(move_bytes))

    os.write(master, ESC)
    read_for(master, 3.0)
    try:
        status = proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "killed"
    os.close(master)

    whiptail = whiptail_moves(env)

    print(f"first byte written:        {first_byte_ms:7.1f} ms")
    print(f"main menu written (frame): {menu_ms:7.1f} ms   (target 50 ms)")
    print(f"idle CPU at the menu:      {idle_cpu:7.2f} %    (target 0.5 %, over {IDLE_SECONDS:.0f} s)")
    downs = sizes[:7]
    print(f"bytes per highlight move:  max {max(sizes)}, mean {sum(sizes) / len(sizes):.1f}")
    print(f"                           {sizes}")
    print(f"bytes per Down:            max {max(downs)}, mean {sum(downs) / len(downs):.1f}")
    print(f"one move writes:           {move_bytes!r}")
    if whiptail is None:
        print("whiptail:                  whiptail not installed (scripts/deps.sh bench)")
    else:
        w_downs = whiptail[:6]
        print(f"whiptail, same menu:       max {max(whiptail)}, mean {sum(whiptail) / len(whiptail):.1f} per move")
        print(f"                           {whiptail}")
        print(f"whiptail, bytes per Down:  max {max(w_downs)}, mean {sum(w_downs) / len(w_downs):.1f}")
    print(f"exit status after Esc:     {status}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
