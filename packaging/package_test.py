#!/usr/bin/env python3
"""Makes the build's packages with pack.py in a scratch folder and checks
that they are exactly the rows of packaging/artifacts.tsv for this build,
as its packaging.json names them; that each holds its program, stripped and
running, whose ELF note gives its row's oldest Linux; and what else each
holds, with the check of its format's folder (formats.py).

Usage: package_test.py BUILD_DIR [RUNNER]

RUNNER, empty natively, is how a packaged program of a cross build runs
(qemu-user on a given core). Skipped (tests/skip.py) where no .deb can be made (no file or
dpkg-shlibdeps, as on a distribution other than Debian's).
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
sys.path.insert(0, HERE)
import artifacts  # noqa: E402
import formats  # noqa: E402
from skip import skip  # noqa: E402


class Context:
    """What the checks of each format read: the build's packaging.json as
    facts, and its program run as users run it."""
    source = os.path.dirname(HERE)

    def __init__(self, build, runner):
        self.build, self.runner = build, runner
        with open(os.path.join(build, "packaging.json"), encoding="utf-8") as f:
            self.facts = json.load(f)
        self.version, self.revision = self.facts["version"], self.facts["revision"]
        self.linked = self.facts["linked"]
        # The release's first entry, as the changelogs carry it.
        self.first_news = re.search(r"^- (.*)$", self.facts["news"], re.MULTILINE)[1]
        self.formats = {file: kind for kind, file in self.facts["artifacts"]}

    def program(self, package, root):
        """The package's program, written into root where it sits in the
        package, and its path there."""
        path, data = formats.load(self.formats[os.path.basename(package)]).program(package)
        program = os.path.join(root, path)
        os.makedirs(os.path.dirname(program), exist_ok=True)
        with open(program, "wb") as f:
            f.write(data)
        os.chmod(program, 0o755)
        return program

    def oldest_linux(self, package):
        """The oldest Linux that a package's program runs on, as its ELF ABI
        note says."""
        with tempfile.TemporaryDirectory() as root:
            notes = subprocess.run(["readelf", "-n", self.program(package, root)],
                                   capture_output=True, text=True, check=True).stdout
        return re.search(r"OS: Linux, ABI: (\d+\.\d+)\.", notes)[1]

    def version_line(self, program, root):
        """What a program prints for -v, run as a user would run it: inside
        root, which holds it alone, where one may be changed to."""
        if os.geteuid() == 0 and not self.runner:
            inside = "/" + os.path.relpath(program, root)
            return subprocess.run([inside, "-v"], capture_output=True, text=True, check=True,
                                  preexec_fn=lambda: os.chroot(root)).stdout
        return subprocess.run(self.runner + [program, "-v"], capture_output=True, text=True,
                              check=True).stdout


CONTEXT = None


class Package(unittest.TestCase):
    def test_packages(self):
        expected = CONTEXT.formats
        with tempfile.TemporaryDirectory() as folder:
            # Under the strictest usual umask, so the modes checked owe nothing to it.
            packed = subprocess.run([sys.executable, os.path.join(HERE, "pack.py"),
                                     CONTEXT.build, folder], capture_output=True, text=True,
                                    preexec_fn=lambda: os.umask(0o077))
            self.assertEqual(packed.returncode, 0, packed.stdout + packed.stderr)
            self.assertEqual(sorted(os.listdir(folder)), sorted(expected))
            for name, kind in expected.items():
                with self.subTest(name):
                    package = os.path.join(folder, name)
                    if CONTEXT.linked != "windows":
                        self.check_program(package)
                    formats.load(kind).check(self, package, CONTEXT)
            # The .debs of one build differ in their architecture alone.
            debs = [os.path.join(folder, name) for name, kind in expected.items() if kind == "deb"]
            data = {subprocess.run(["ar", "p", deb, "data.tar.gz"], capture_output=True,
                                   check=True).stdout for deb in debs}
            self.assertLessEqual(len(data), 1)

    def check_program(self, package):
        """A Linux package's program: stripped, its oldest Linux its row's,
        and, where it loads nothing, running alone as the version it is."""
        oldest = {artifacts.file_name(row): row.oldest_linux for row in artifacts.rows()}
        name = os.path.basename(package)
        with tempfile.TemporaryDirectory() as root:
            program = CONTEXT.program(package, root)
            sections = subprocess.run([CONTEXT.facts["objdump"], "-h", program],
                                      capture_output=True, text=True, check=True).stdout
            self.assertNotIn(".comment", sections)
            self.assertNotIn(".symtab", sections)
            if oldest.get(name, "-") != "-":
                self.assertEqual(CONTEXT.oldest_linux(package), oldest[name])
            if CONTEXT.linked == "full":
                line = CONTEXT.version_line(program, root)
                self.assertTrue(line.endswith(f"version {CONTEXT.version}\n"), line)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    CONTEXT = Context(sys.argv[1], sys.argv[2].split() if len(sys.argv) == 3 else [])
    del sys.argv[1:]
    missing = [tool for tool in ("file", "dpkg-shlibdeps") if shutil.which(tool) is None]
    if missing and "deb" in CONTEXT.formats.values():
        skip(f"no package was made or checked: a .deb needs {' and '.join(missing)}")
    unittest.main(verbosity=2)
