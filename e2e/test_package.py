"""The Debian package: `cpack -G DEB`, as the README says, into a scratch
directory; lintian finds no error and no warning in it; unpacked with
`dpkg -x` into a scratch root (never installed on this machine), it holds
every program with a manual page that lints clean and renders without a
warning, the copyright file quotes LICENSE, and the unpacked setup finds its
help. Making it leaves the build tree's programs as they were, symbols and
all."""

import glob
import os
import re
import shutil
import subprocess
import tempfile

import harness
import installed

LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "LICENSE")
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, timeout=300, **kwargs)


def paragraphs(text):
    """The paragraphs of a Debian control-style file, each as its list of lines."""
    return [block.splitlines() for block in re.split(r"\n\s*\n", text.strip())]


class PackageTest(harness.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("lintian", "dpkg-deb", "mandoc", "man", "readelf"):
            if shutil.which(tool) is None:
                raise AssertionError(tool + " not found: scripts/deps.sh installs it")
        cls.scratch = tempfile.mkdtemp(prefix="package-", dir=harness.run_dir())
        cpack = harness.program("cpack")
        made = run([cpack, "-G", "DEB", "-B", os.path.join(cls.scratch, "out")], cwd=harness.program("build"))
        if made.returncode != 0:
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        debs = glob.glob(os.path.join(cls.scratch, "out", "*.deb"))
        if len(debs) != 1:
            raise AssertionError("cpack made %r" % debs)
        cls.deb = debs[0]
        cls.root = os.path.join(cls.scratch, "root")
        unpacked = run(["dpkg", "-x", cls.deb, cls.root])
        if unpacked.returncode != 0:
            raise AssertionError("dpkg -x failed: " + unpacked.stderr)
        cls.prefix = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def test_lintian_finds_no_error_or_warning(self):
        result = run(["lintian", self.deb])
        tags = [line for line in result.stdout.splitlines() if line.startswith(("E:", "W:"))]
        self.assertEqual(tags, [], result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_every_program_has_a_page_that_lints_and_renders(self):
        installed.check_tree(self, self.prefix)
        for name in installed.PROGRAMS:
            with self.subTest(program=name):
                page = installed.man_page(self.prefix, name)
                with open(page, "rb") as f:
                    header = f.read(10)
                # gzip -n: no file name (flag 0x08) and no time, so the same page gives the same bytes.
                self.assertEqual((header[:2], header[3] & 0x08, header[4:8]), (b"\x1f\x8b", 0, b"\0\0\0\0"))
                lint = run(["mandoc", "-T", "lint", "-W", "warning", page])
                self.assertEqual(lint.stdout + lint.stderr, "")
                self.assertEqual(lint.returncode, 0)
                shown = run(["man", "--warnings", "-l", page],
                            env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat"))
                self.assertEqual(shown.stderr, "")
                self.assertEqual(shown.returncode, 0)
                self.assertRegex(shown.stdout, r"NAME\n +%s +- " % name)

    def test_copyright_file_quotes_the_licence(self):
        with open(os.path.join(self.root, "usr", "share", "doc", "chequesetup", "copyright")) as f:
            copyright_paragraphs = paragraphs(f.read())
        with open(LICENSE) as f:
            licence = f.read()
        holders = re.search(r"Copyright \(c\) (.+)", licence).group(1)
        text = licence[licence.index("Permission"):].rstrip("\n").split("\n")

        header, files, licence_paragraph = copyright_paragraphs
        self.assertEqual(header[0], "Format: " + DEP5_FORMAT)
        self.assertEqual(files, ["Files: *", "Copyright: " + holders, "License: Expat"])
        # The text one blank in, an empty line as " .".
        self.assertEqual(licence_paragraph, ["License: Expat"] + [" " + (line or ".") for line in text])

    def test_unpacked_setup_finds_its_help(self):
        installed.check_setup_finds_its_help(self, self.prefix, self.tmp)

    def test_build_tree_keeps_its_symbols(self):
        for name in ("setup", "qorder"):
            with self.subTest(program=name):
                sections = run(["readelf", "-S", "-W", harness.program(name)])
                self.assertIn(".symtab", sections.stdout)


if __name__ == "__main__":
    harness.main()
