"""The demo: scripts/demo.sh refuses without a terminal before it builds or
changes anything; the demo package is made once and kept (the settings saved
in it survive the next run), --reset makes it afresh; the README's qorder
example works on it as written."""

import os
import shutil
import struct
import subprocess

import harness
from setupdbt import make_record, read_record

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read(path):
    with open(path, "rb") as f:
        return f.read()


class DemoTest(harness.TestCase):
    def package(self, *args):
        demo = os.path.join(self.tmp, "demo")
        result = subprocess.run([os.path.join(ROOT, "scripts", "demo_package.sh"), *args, demo,
                                 harness.program("build")], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return demo

    def test_refuses_without_a_terminal_before_anything(self):
        # A copy of the script in a tree whose dependency step leaves a mark.
        tree = os.path.join(self.tmp, "tree")
        os.makedirs(os.path.join(tree, "scripts"))
        shutil.copy(os.path.join(ROOT, "scripts", "demo.sh"), os.path.join(tree, "scripts"))
        with open(os.path.join(tree, "scripts", "deps.sh"), "w") as f:
            f.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/../ran\"\nexit 1\n")
        os.chmod(os.path.join(tree, "scripts", "deps.sh"), 0o755)
        for args, status in (([], 1), (["--reset"], 1), (["--bogus"], 2)):
            with self.subTest(args=args):
                result = subprocess.run(["bash", os.path.join(tree, "scripts", "demo.sh"), *args],
                                        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn("needs a terminal" if status == 1 else "usage:", result.stderr)
                self.assertEqual(sorted(os.listdir(tree)), ["scripts"])

    def test_package_is_kept_and_reset_makes_it_afresh(self):
        demo = self.package()
        settings = os.path.join(demo, "setup.dbt")
        self.assertEqual(read(settings), make_record())
        self.assertTrue(all(os.path.exists(os.path.join(demo, n))
                            for n in ("help.dbb", "help.ix", "HOME.DB", "SHOP.DB", "CLUB.DB", "monthly.dbb")))
        saved = make_record(printer_port=3, def_acct="SHOP.DB")
        with open(settings, "wb") as f:
            f.write(saved)
        os.makedirs(os.path.join(demo, "drive_c", "BOOKS"))

        self.package()
        self.assertEqual(read(settings), saved)
        self.assertTrue(os.path.isdir(os.path.join(demo, "drive_c", "BOOKS")))

        self.package("--reset")
        self.assertEqual(read_record(settings)["printer_port"], 1)
        self.assertEqual(read(settings), make_record())
        self.assertFalse(os.path.exists(os.path.join(demo, "drive_c", "BOOKS")))

    def test_readme_qorder_example(self):
        demo = self.package()
        result = subprocess.run([harness.program("qorder"), "monthly.dbb", "1"], cwd=demo, capture_output=True,
                                text=True, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        data = read(os.path.join(demo, "sorted.dbb"))
        numbers = [struct.unpack_from("<H", data, at + 40)[0] for at in range(0, len(data), 134)]
        self.assertEqual(numbers, [0, 101, 102, 103, 104])  # the leading record stays first


if __name__ == "__main__":
    harness.main()
