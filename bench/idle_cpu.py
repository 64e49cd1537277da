#!/usr/bin/env python3
"""Idle CPU of a program waiting for a key: CPU seconds (user + system) that
keytest uses over 5 idle seconds in an 80 x 25 tmux pane. The target is below
0.5% of one core. A measurement, not a test.

    bench/idle_cpu.py [path/to/keytest] [seconds]
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

TARGET_PERCENT = 0.5


def cpu_seconds(pid):
    # schedstat's first field is the time on a CPU in nanoseconds; /proc/PID/stat
    # counts in clock ticks (10 ms), too coarse for an idle process.
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            return int(f.read().split()[0]) / 1e9
    except OSError:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    keytest = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "tools", "keytest")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    with harness.Session([os.path.abspath(keytest)]) as s:
        s.wait_for("Key tester")
        pid = s.pid()
        before, start = cpu_seconds(pid), time.monotonic()
        time.sleep(seconds)
        used, elapsed = cpu_seconds(pid) - before, time.monotonic() - start
        s.keys("C-c")
        s.wait_exit()
    percent = 100.0 * used / elapsed
    print("keytest idle: %.6f CPU seconds over %.1f s = %.4f%% of a core (target < %.1f%%)"
          % (used, elapsed, percent, TARGET_PERCENT))
    return 0 if percent < TARGET_PERCENT else 1


if __name__ == "__main__":
    sys.exit(main())
