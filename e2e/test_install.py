"""Installing: `cmake --install` into a fresh prefix puts the programs, the
manual pages and the help files in place, and the installed setup, run in a
package directory with only the installed bin/ on PATH, finds its help in
the installation's data directory."""

import os
import subprocess

import harness

PROGRAMS = ["setup", "qorder", "setupdbt", "regdump", "helpc", "keytest"]
MAN_PAGES = ["setup.1", "qorder.1", "setupdbt.1", "regdump.1"]


class InstallTest(harness.TestCase):
    def test_installed_setup_finds_its_help(self):
        prefix = os.path.join(self.tmp, "prefix")
        result = subprocess.run([harness.program("cmake"), "--install", harness.program("build"), "--prefix", prefix],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        bin_dir = os.path.join(prefix, "bin")
        for name in PROGRAMS:
            self.assertTrue(os.access(os.path.join(bin_dir, name), os.X_OK), name)
        for page in MAN_PAGES:
            self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "man", "man1", page)), page)
        for name in ("help.dbb", "help.ix"):
            self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "chequesetup", name)), name)

        package = os.path.join(self.tmp, "package")
        os.makedirs(package)
        made = subprocess.run([os.path.join(bin_dir, "setupdbt"), "new", "setup.dbt"], cwd=package,
                              capture_output=True, text=True, timeout=10)
        self.assertEqual(made.returncode, 0, made.stderr)
        # Only the installed bin/ on PATH: the wrapper's own tools keep the system's.
        argv = ["/usr/bin/env", "PATH=" + bin_dir, "setup"]
        with harness.Session(argv, cwd=package, env={"HOME": self.tmp}) as s:
            s.wait_for("Setup   Menu")
            s.keys("M-h")
            s.wait_for("COLORS: the colours of the cheque program's screens")
            s.keys("Escape")
            s.wait_until(lambda screen: "Help Screen" not in screen, "the help closed")
            s.keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            s.assert_clean()


if __name__ == "__main__":
    harness.main()
