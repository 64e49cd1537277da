"""keytest and setup on a real Linux virtual console: the distribution's
kernel in QEMU, keys typed through the emulated keyboard, once with the
kernel's built-in keymap and once with the keymap a distribution loads at
boot (console-setup's `ckbcomp us`, put in force with loadkeys). The screen
is read from /dev/vcs1.

Skipped (exit status 77) only when QEMU cannot start or there is no kernel;
scripts/deps.sh installs QEMU and fetches the kernel."""

import os
import re
import shutil
import subprocess
import sys
import unittest

import consolevm
import harness
from setupdbt import make_record, parse_record

SKIP = 77
KEY_LINE = re.compile(r"key 0x([0-9A-F]{3})")

# (QEMU key, what keytest shows: a key code, or None for a key that gives no code)
BUILTIN_KEYS = [
    ("f1", 0x23B), ("f5", 0x23F), ("f6", 0x240), ("f10", 0x244),
    ("shift-f1", 0x254), ("shift-f2", 0x255), ("shift-f3", 0x256), ("shift-f4", 0x257),
    ("shift-f5", 0x258), ("shift-f6", 0x259), ("shift-f7", 0x25A), ("shift-f8", 0x25B),
    ("shift-f9", 0x25C), ("shift-f10", 0x25D),
    ("f11", 0x254),        # sends what Shift-F1 sends
    ("ctrl-f7", 0x241),    # sends what F7 sends
    ("alt-f1", None),      # switches to console 1, where it already is
    ("tab", 0x009), ("shift-tab", 0x009),
    ("alt-tab", None),     # Esc Tab, which has no code
    ("alt-h", 0x223), ("alt-x", 0x22D), ("up", 0x248), ("pgdn", 0x251), ("home", 0x247), ("esc", 0x01B),
]
DISTRIBUTION_KEYS = [
    ("f1", 0x23B), ("f10", 0x244),
    ("shift-f1", 0x254), ("shift-f2", 0x255), ("shift-f3", 0x256), ("shift-f4", 0x257),
    ("shift-f5", 0x258), ("shift-f6", 0x259), ("shift-f7", 0x25A), ("shift-f8", 0x25B),
    ("shift-f9", None), ("shift-f10", None), ("ctrl-f1", None), ("ctrl-f7", None),
    ("f11", 0x285), ("alt-f1", None),
    ("tab", 0x009), ("shift-tab", 0x20F), ("alt-tab", 0x20F),
    ("alt-h", 0x223), ("up", 0x248), ("esc", 0x01B),
]
# Enter and Space: neither makes an Alt key of an Esc just before it.
# The way the manual page gives for Ctrl-F1: a string of its own.
CTRL_F1_KEYMAP = b'control keycode 59 = F100\nstring F100 = "\\033[1;5P"\n'
# F1 sending a string no terminal's table knows: only the keymap in force can name it.
F1_KEYMAP = b'string F1 = "\\033[99~"\n'
MARKERS = [("ret", 0x00D), ("spc", 0x020)]


def wait_gone(vm, program):
    """Waits in the guest until `program` no longer runs, sleeping between looks: a busy loop
    would take the one emulated CPU from the program that is ending."""
    vm.run("while pidof %s >/dev/null; do sleep 0.1; done" % program)


class ConsoleTest(unittest.TestCase):
    def boot(self, keymap_text=None):
        files = {"/bin/keytest": harness.program("keytest"), "/bin/setup": harness.program("setup"),
                 "/home/setup.dbt": make_record(),
                 # A user without privileges: reading the keymap needs none.
                 "/etc/passwd": b"root:x:0:0::/:/bin/sh\nclerk:x:1000:1000::/tmp:/bin/sh\n",
                 "/etc/group": b"root:x:0:\nclerk:x:1000:\n"}
        for name in ("help.dbb", "help.ix"):
            path = os.path.join(harness.program("build"), "help", name)
            if os.path.exists(path):
                files["/home/" + name] = path
        if keymap_text is not None:
            files["/bin/loadkeys"] = shutil.which("loadkeys")
            files["/keymap"] = keymap_text
            files["/ctrl-f1.map"] = CTRL_F1_KEYMAP
            files["/f1.map"] = F1_KEYMAP
        vm = consolevm.ConsoleVM(consolevm.find_kernel(), files)
        self.addCleanup(vm.close)
        try:
            vm.start()
        except consolevm.CannotStart as e:
            print("\nconsole test skipped: %s" % e, file=sys.stderr)
            raise unittest.SkipTest(str(e))
        if keymap_text is not None:
            vm.run("loadkeys -C /dev/tty1 /keymap")
        return vm

    def start(self, vm, program, title, user=None):
        # The console has no alternate screen: what the last program drew is still there.
        vm.run("printf '\\033[H\\033[2J' >/dev/tty1")
        command = "TERM=linux TERMINFO=/usr/share/terminfo setsid -c %s" % program
        if user:
            command = "su %s -c '%s'" % (user, command)
        vm.run("cd /home && %s </dev/tty1 >/dev/tty1 2>/tmp/err &" % command)
        return vm.wait_screen(lambda s: title in s, title)

    def codes(self, screen):
        return [int(m.group(1), 16) for m in KEY_LINE.finditer(screen)]

    def check_keys(self, vm, keys):
        """Types each key, then a marker; the line before the marker is what the key gave.
        Returns the last screen."""
        for i, (key, expected) in enumerate(keys):
            marker, marker_code = MARKERS[i % 2]
            before = MARKERS[(i + 1) % 2][1] if i else None
            vm.sendkey(key)
            vm.sendkey(marker)
            screen = vm.wait_screen(lambda s: self.codes(s)[-1:] == [marker_code], "the marker after " + key)
            codes = self.codes(screen)
            got = codes[-2] if len(codes) >= 2 and codes[-2] != before else None
            with self.subTest(key=key):
                self.assertEqual(got, expected, "%s gave %s" % (key, "nothing" if got is None else hex(got)))
        return screen

    def check_shift_f3_in_colours(self, vm):
        """Shift-F3 on the Colours screen picks green and black for the background."""
        self.start(vm, "/bin/setup", "Setup   Menu")
        vm.sendkey("f1")
        vm.wait_screen(lambda s: "Select BACKGROUND" in s, "the Colours screen")
        vm.sendkey("shift-f3")
        for prompt in ("Select MENUS", "Select BOXES", "Select HELP", "Strike ENTER to continue"):
            vm.sendkey("ret")
            vm.wait_screen(lambda s: prompt in s, prompt)
        vm.sendkey("ret")
        vm.wait_screen(lambda s: "Setup   Menu" in s, "the main menu again")
        vm.sendkey("esc")
        wait_gone(vm, "setup")
        record = parse_record(vm.read_file("/home/setup.dbt"))
        self.assertEqual((record["screen_bg"], record["screen_fg"]), (0x2000, 0x0000))

    def test_builtin_keymap(self):
        vm = self.boot()
        self.start(vm, "/bin/keytest", "Key tester", user="clerk")
        self.assertEqual(vm.run("stat -c %u /proc/$(pidof keytest)")[0].strip(), b"1000")
        screen = self.check_keys(vm, BUILTIN_KEYS)
        self.assertIn("cannot send:", screen)
        self.assertIn("Shift-Tab Ctrl-F1..F7 Alt-F1", screen)
        vm.sendkey("ctrl-c")
        wait_gone(vm, "keytest")
        self.check_shift_f3_in_colours(vm)

    def test_distribution_keymap(self):
        ckbcomp = shutil.which("ckbcomp")
        self.assertTrue(ckbcomp and shutil.which("loadkeys"), "ckbcomp and loadkeys are needed (scripts/deps.sh)")
        keymap = subprocess.run([ckbcomp, "us"], capture_output=True, check=True).stdout
        vm = self.boot(keymap)
        self.start(vm, "/bin/keytest", "Key tester")
        screen = self.check_keys(vm, DISTRIBUTION_KEYS)
        self.assertIn("Shift-F9 Shift-F10 Ctrl-F1..F7 Alt-F1", screen)
        vm.sendkey("ctrl-c")
        wait_gone(vm, "keytest")

        vm.run("loadkeys -C /dev/tty1 /ctrl-f1.map")
        self.start(vm, "/bin/keytest", "Key tester")
        screen = self.check_keys(vm, [("ctrl-f1", 0x25E), ("ctrl-f2", None)])
        self.assertIn("Shift-F9 Shift-F10 Ctrl-F2..F7 Alt-F1", screen)
        # A keymap loaded while the program is stopped is the one it reads when it continues.
        vm.run("kill -STOP $(pidof keytest); loadkeys -C /dev/tty1 /f1.map; kill -CONT $(pidof keytest)")
        self.check_keys(vm, [("f1", 0x23B)])
        vm.sendkey("ctrl-c")
        wait_gone(vm, "keytest")
        self.check_shift_f3_in_colours(vm)


if __name__ == "__main__":
    result = harness.main(exit=False).result
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(SKIP)
    sys.exit(0 if result.wasSuccessful() else 1)
