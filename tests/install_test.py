#!/usr/bin/env python3
"""Installs the build into a scratch prefix, runs the installed program once,
and checks the manual: it renders without a warning, its synopsis names the
forms of the usage text, and its DIAGNOSTICS show every message of the
program's sources. On Windows the install holds the program and its three
texts.

Usage: install_test.py BUILD_DIR [EMULATOR...]
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

import messages
import release

BUILD = None
EMULATOR = []


def synopsis(page):
    """The forms that the SYNOPSIS of a rendered page names, without the program."""
    section = page.split("SYNOPSIS\n", 1)[1].split("\n\n", 1)[0]
    return [line.strip().removeprefix("zorwol ") for line in section.splitlines()]


class Install(unittest.TestCase):
    def test_installed_program_and_manual(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                           capture_output=True)
            if os.path.exists(os.path.join(prefix, "zorwol.exe")):
                # README.txt is checked against the program by its own test.
                self.assertEqual(sorted(os.listdir(prefix)),
                                 ["LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt",
                                  "zorwol.exe"])
                binary = os.path.join(prefix, "zorwol.exe")
                page = None
            else:
                # What any install holds, and nothing Debian's.
                files = sorted(os.path.relpath(os.path.join(folder, name), prefix)
                               for folder, _, names in os.walk(prefix) for name in names)
                self.assertEqual(files, ["bin/zorwol", "share/doc/zorwol/LICENSE",
                                         "share/man/man1/zorwol.1"])
                binary = os.path.join(prefix, "bin", "zorwol")
                with open(os.path.join(prefix, "share", "man", "man1", "zorwol.1")) as f:
                    source = f.read()
                lint = subprocess.run(["groff", "-ww", "-z", "-man"], input=source,
                                      capture_output=True, text=True)
                self.assertEqual((lint.returncode, lint.stderr), (0, ""))
                page = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=200n"],
                                      input=source, capture_output=True, text=True,
                                      check=True).stdout

            version = subprocess.run(EMULATOR + [binary, "-v"], capture_output=True, text=True)
            self.assertEqual(version.returncode, 0)
            self.assertRegex(version.stdout, rf"^'.*zorwol(\.exe)?' version "
                                             rf"{re.escape(release.version())}\r?\n$")

            usage = subprocess.run(EMULATOR + [binary], capture_output=True, text=True)
            self.assertEqual(usage.returncode, 1)
            forms = [re.sub(r"[<>]", "", line.split(" ", 2)[2])
                     for line in usage.stdout.splitlines() if line.startswith("Usage: ")]
            self.assertEqual(len(forms), 3)
            if page is not None:
                self.assertEqual(synopsis(page), forms + ["-v"])
                diagnostics = page.split("\nDIAGNOSTICS\n", 1)[1].split("\nEXIT STATUS\n", 1)[0]
                for message in messages.formats():
                    with self.subTest(message):
                        self.assertRegex(diagnostics, messages.line_pattern(message))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BUILD = sys.argv[1]
    EMULATOR = sys.argv[2:]
    del sys.argv[1:]
    unittest.main(verbosity=2)
