"""Installing: `cmake --install` into a fresh prefix puts the programs, their
compressed manual pages and the help files in place, and the installed
setup, run in a package directory with only the installed bin/ on PATH,
finds its help in the installation's data directory."""

import os
import subprocess

import harness
import installed


class InstallTest(harness.TestCase):
    def test_installed_setup_finds_its_help(self):
        prefix = os.path.join(self.tmp, "prefix")
        result = subprocess.run([harness.program("cmake"), "--install", harness.program("build"), "--prefix", prefix],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        installed.check_tree(self, prefix)
        installed.check_setup_finds_its_help(self, prefix, self.tmp)


if __name__ == "__main__":
    harness.main()
