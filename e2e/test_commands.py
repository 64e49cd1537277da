"""Every program as a Unix command: --help prints the usage on standard
output with status 0, --version the project's version; an unknown option or
a wrong argument prints the usage on standard error, status 2, and does
nothing else. No terminal is given, so a program that went on to start its
screen would fail differently."""

import os
import re
import subprocess

import harness

PROGRAMS = ["setup", "qorder", "setupdbt", "helpc", "keytest", "regdump"]


def project_version():
    with open(os.path.join(harness.program("build"), "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", f.read(), re.M).group(1)


class CommandsTest(harness.TestCase):
    def run_program(self, name, *args):
        return subprocess.run([harness.program(name)] + list(args), cwd=self.tmp, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=10)

    def test_help_and_version(self):
        version = project_version()
        for name in PROGRAMS:
            with self.subTest(program=name):
                result = self.run_program(name, "--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith("usage: " + name + " "), result.stdout)
                self.assertEqual(result.stderr, "")
                result = self.run_program(name, "--version")
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"{name} {version}\n", ""))

    def test_wrong_arguments_print_the_usage_and_do_nothing(self):
        with open(os.path.join(self.tmp, "setup.dbt"), "wb") as f:
            f.write(bytes(10))
        with open(os.path.join(self.tmp, "sorted.dbb"), "wb") as f:
            f.write(b"left by qorder")
        cases = [
            ("setup", ["--bogus"]),
            ("setup", ["setup.dbt"]),
            ("setup", ["--help", "extra"]),
            ("qorder", []),
            ("qorder", ["monthly.dbb", "9"]),
            ("setupdbt", ["--bogus"]),
            ("setupdbt", ["new", "fresh.dbt", "extra"]),
            ("setupdbt", ["frob", "setup.dbt"]),
            ("helpc", ["-x", "help.txt", "out.dbb", "out.ix"]),
            ("helpc", ["help.txt", "out.dbb"]),
            ("keytest", ["--bogus"]),
            ("keytest", ["extra"]),
            ("regdump", []),
            ("regdump", ["--bogus"]),
            ("regdump", ["sorted.dbb", "x"]),
            ("regdump", ["sorted.dbb", "0", "-1"]),
            ("regdump", ["sorted.dbb", "0", "1", "2"]),
        ]
        before = sorted(os.listdir(self.tmp))
        for name, args in cases:
            with self.subTest(program=name, args=args):
                result = self.run_program(name, *args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith("usage: " + name + " "), result.stderr)
                self.assertEqual(sorted(os.listdir(self.tmp)), before)
        with open(os.path.join(self.tmp, "setup.dbt"), "rb") as f:
            self.assertEqual(f.read(), bytes(10))


if __name__ == "__main__":
    harness.main()
