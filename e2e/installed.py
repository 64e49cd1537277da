"""Checks of an installed tree, shared by the tests of `cmake --install`
(test_install.py) and of the Debian package (test_package.py): what lies
under the prefix, and that the installed setup, run with only the installed
bin/ on PATH, finds its help in the installation's data directory.

    import installed
    installed.check_tree(self, prefix)
    installed.check_setup_finds_its_help(self, prefix, scratch_dir)
"""

import os
import subprocess

import harness

PROGRAMS = ["helpc", "keytest", "qorder", "regdump", "setup", "setupdbt"]


def man_page(prefix, program):
    return os.path.join(prefix, "share", "man", "man1", program + ".1.gz")


def check_tree(test, prefix):
    """Every program in bin/, each with its compressed manual page, and the help files."""
    test.assertEqual(sorted(os.listdir(os.path.join(prefix, "bin"))), PROGRAMS)
    for name in PROGRAMS:
        test.assertTrue(os.access(os.path.join(prefix, "bin", name), os.X_OK), name)
        test.assertTrue(os.path.isfile(man_page(prefix, name)), "no manual page for " + name)
    for name in ("help.dbb", "help.ix"):
        test.assertTrue(os.path.isfile(os.path.join(prefix, "share", "chequesetup", name)), name)


def check_setup_finds_its_help(test, prefix, scratch):
    """The installed setup, in a package directory of its own, shows the help of its main menu."""
    bin_dir = os.path.join(prefix, "bin")
    package = os.path.join(scratch, "package")
    os.makedirs(package)
    made = subprocess.run([os.path.join(bin_dir, "setupdbt"), "new", "setup.dbt"], cwd=package,
                          capture_output=True, text=True, timeout=10)
    test.assertEqual(made.returncode, 0, made.stderr)
    # Only the installed bin/ on PATH: the wrapper's own tools keep the system's.
    argv = ["/usr/bin/env", "PATH=" + bin_dir, "setup"]
    with harness.Session(argv, cwd=package, env={"HOME": scratch}) as s:
        s.wait_for("Setup   Menu")
        s.keys("M-h")
        s.wait_for("COLORS: the colours of the cheque program's screens")
        s.keys("Escape")
        s.wait_until(lambda screen: "Help Screen" not in screen, "the help closed")
        s.keys("Escape")
        test.assertEqual(s.wait_exit(), 0)
        s.assert_clean()
