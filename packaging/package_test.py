#!/usr/bin/env python3
"""Makes the build's packages with pack.py in a scratch folder and checks
that they are exactly the files named, the rows of packaging/artifacts.tsv for
this build, and what each holds, with the check of its format's folder
(packaging/FORMAT/check.py).

Usage: package_test.py BUILD_DIR LINKED OBJDUMP RUNNER FORMAT=FILE...

LINKED says what the Linux program links statically: full (everything),
runtime (libstdc++ and libgcc) or dynamic; windows for zorwol.exe. RUNNER, empty natively, is how a
packaged program of a cross build runs (qemu-user on a given core).

Exits 77, which CTest counts as skipped, where no .deb can be made
(no file or dpkg-shlibdeps, as on a distribution other than Debian's), but
under CI=true, where nothing may be skipped.
"""

import os
import re
import runpy
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "sbom"))
import artifacts  # noqa: E402
import sbom  # noqa: E402


def load_check(kind):
    return runpy.run_path(os.path.join(HERE, kind, "check.py"))["check"]


class Context:
    """What the checks of each format read."""
    source = os.path.dirname(HERE)
    build = linked = objdump = None
    runner = []

    def __init__(self):
        self.version = artifacts.version()
        self.revision = artifacts.revision()
        with open(os.path.join(self.source, "NEWS")) as f:
            section = f.read().split(f"\nzorwol {self.version}, ", 1)[1]
        # The release's first entry, as the changelogs carry it.
        self.first_news = re.search(r"^- (.*)$", section, re.MULTILINE)[1]

    def oldest_linux(self, program):
        """The oldest Linux that a program runs on, as its ELF ABI note says."""
        notes = subprocess.run(["readelf", "-n", program], capture_output=True, text=True,
                               check=True).stdout
        return re.search(r"OS: Linux, ABI: (\d+\.\d+)\.", notes)[1]

    def version_line(self, program, root=None):
        """What the packaged program prints for -v, run as a user would run
        it: inside root, where one is given and may be changed to."""
        if root and os.geteuid() == 0 and not self.runner:
            inside = "/" + os.path.relpath(program, root)
            return subprocess.run([inside, "-v"], capture_output=True, text=True, check=True,
                                  preexec_fn=lambda: os.chroot(root)).stdout
        return subprocess.run(self.runner + [program, "-v"], capture_output=True, text=True,
                              check=True).stdout


CONTEXT = Context()
# The format of each file to be made, as the build's rows give it.
EXPECTED = {}


class Package(unittest.TestCase):
    def test_packages(self):
        with tempfile.TemporaryDirectory() as folder:
            # Under the strictest usual umask, so the modes checked owe nothing to it.
            packed = subprocess.run([sys.executable, os.path.join(HERE, "pack.py"),
                                     CONTEXT.build, folder], capture_output=True, text=True,
                                    preexec_fn=lambda: os.umask(0o077))
            self.assertEqual(packed.returncode, 0, packed.stdout + packed.stderr)
            made = sorted(os.listdir(folder))
            self.assertEqual(made, sorted(EXPECTED))
            for name, kind in EXPECTED.items():
                with self.subTest(name):
                    load_check(kind)(self, os.path.join(folder, name), CONTEXT)
            # The oldest Linux of each row is its program's.
            oldest = {artifacts.file_name(row): row.oldest_linux for row in artifacts.rows()}
            for name in EXPECTED:
                if oldest.get(name, "-") == "-":
                    continue
                with self.subTest(name), tempfile.NamedTemporaryFile() as program:
                    program.write(sbom.program_in(os.path.join(folder, name), EXPECTED[name])[1])
                    program.flush()
                    self.assertEqual(CONTEXT.oldest_linux(program.name), oldest[name])
            # The .debs of one build differ in their architecture alone.
            debs = [os.path.join(folder, name) for name, kind in EXPECTED.items() if kind == "deb"]
            data = {subprocess.run(["ar", "p", deb, "data.tar.gz"], capture_output=True,
                                   check=True).stdout for deb in debs}
            self.assertLessEqual(len(data), 1)


if __name__ == "__main__":
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    CONTEXT.build, CONTEXT.linked, CONTEXT.objdump, runner = sys.argv[1:5]
    CONTEXT.runner = runner.split()
    for pair in sys.argv[5:]:
        kind, name = pair.split("=", 1)
        EXPECTED[name] = kind
    del sys.argv[1:]
    missing = [tool for tool in ("file", "dpkg-shlibdeps") if shutil.which(tool) is None]
    if missing and "deb" in EXPECTED.values():
        print(f"{'failed' if os.environ.get('CI') == 'true' else 'skipped'}: no package was "
              f"made or checked: a .deb needs {' and '.join(missing)}")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    unittest.main(verbosity=2)
