#!/usr/bin/env python3
"""Makes the build's package with cpack in a scratch folder and checks what a
user downloads: its SHA-256 file, and what the user unpacks: on Linux the
.deb (name, fields, files, modes, the stripped program), on Windows the zip
(its four files, texts with CR LF line ends). The zip's zorwol.exe is left in
BUILD_DIR/shipped for the tests of the program as shipped.

Usage: package_test.py BUILD_DIR STATIC_RUNTIME ARCHITECTURE OBJDUMP

ARCHITECTURE is the .deb's Debian architecture (empty for the zip).

Exits 77, which CTest counts as skipped, where cpack cannot make a .deb
(no file or dpkg-shlibdeps, as on a distribution other than Debian's).
"""

import gzip
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import release

BUILD = STATIC_RUNTIME = ARCHITECTURE = OBJDUMP = None
VERSION = release.version()


def make_package(folder):
    # Under the strictest usual umask, so the modes checked below owe nothing to it.
    subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", folder],
                   check=True, capture_output=True, preexec_fn=lambda: os.umask(0o077))
    return [name for name in os.listdir(folder) if name.endswith((".deb", ".zip"))]


class Package(unittest.TestCase):
    def check_checksum(self, folder, package):
        """sha256sum -c reads the file beside the package."""
        with open(os.path.join(folder, package), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        with open(os.path.join(folder, package + ".sha256")) as f:
            self.assertEqual(f.read().split(), [digest, package])

    def test_package(self):
        with tempfile.TemporaryDirectory() as folder:
            packages = make_package(folder)
            for package in packages:
                self.check_checksum(folder, package)
            if os.path.exists(os.path.join(BUILD, "zorwol.exe")):
                self.check_zip(folder, packages)
            else:
                self.check_deb(folder, packages)

    def check_deb(self, folder, packages):
        self.assertEqual(packages, [f"zorwol_{VERSION}-1_{ARCHITECTURE}.deb"])
        deb = os.path.join(folder, packages[0])

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                                  text=True, check=True).stdout

        self.assertEqual(field("Version"), f"{VERSION}-1\n")
        self.assertEqual(field("Architecture"), ARCHITECTURE + "\n")
        if STATIC_RUNTIME:
            self.assertRegex(field("Depends"), r"^libc6 \(>= [0-9.]+\)\n$")
            self.assertRegex(field("Static-Built-Using"), r"^gcc-\d+(-cross)? \(= \S+\)\n$")
        else:
            self.assertRegex(field("Depends"), r"\blibstdc\+\+6 \(>= [0-9.]+\)")
            self.assertEqual(field("Static-Built-Using").strip(), "")
        description = field("Description").splitlines()
        self.assertGreater(len(description), 2, "an extended description")
        self.assertTrue(all(len(line) <= 80 for line in description))

        members = subprocess.run(["ar", "tv", deb], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        self.assertEqual([(line.split()[0], line.split()[-1]) for line in members],
                         [("rw-r--r--", "debian-binary"), ("rw-r--r--", "control.tar.gz"),
                          ("rw-r--r--", "data.tar.gz")])

        listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                                 check=True).stdout
        entries = {line.split()[-1]: (line.split()[0], line.split()[1])
                   for line in listing.splitlines()}
        files = {path: mode for path, (mode, _) in entries.items() if not path.endswith("/")}
        self.assertEqual(files, {
            "./usr/bin/zorwol": "-rwxr-xr-x",
            "./usr/share/doc/zorwol/changelog.Debian.gz": "-rw-r--r--",
            "./usr/share/doc/zorwol/copyright": "-rw-r--r--",
            "./usr/share/lintian/overrides/zorwol": "-rw-r--r--",
            "./usr/share/man/man1/zorwol.1.gz": "-rw-r--r--",
        })
        for path, (mode, owner) in entries.items():
            self.assertEqual(owner, "root/root", path)
            if path.endswith("/"):
                self.assertEqual(mode, "drwxr-xr-x", path)

        tree = os.path.join(folder, "tree")
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        for name in ("usr/share/man/man1/zorwol.1.gz", "usr/share/doc/zorwol/changelog.Debian.gz"):
            with open(os.path.join(tree, name), "rb") as f:
                header = f.read(10)
            # No name and no time in the header; compressed at most (XFL 2).
            self.assertEqual((header[3], header[4:8], header[8]), (0, b"\0\0\0\0", 2), name)
        with gzip.open(os.path.join(tree, "usr/share/doc/zorwol/changelog.Debian.gz"), "rt") as f:
            self.assertTrue(f.read().startswith(f"zorwol ({VERSION}-1) "))
        # The licence in Debian's format says what LICENSE says.
        with open(os.path.join(os.path.dirname(__file__), "..", "LICENSE")) as f:
            licence = f.read()
        terms = licence[licence.index("Permission is hereby granted"):].strip()
        with open(os.path.join(tree, "usr/share/doc/zorwol/copyright")) as f:
            copyright_text = f.read()
        self.assertIn("License: Expat\n " + terms.replace("\n\n", "\n.\n").replace("\n", "\n "),
                      copyright_text)
        self.assertEqual("libstdc++" in copyright_text, STATIC_RUNTIME)
        sections = subprocess.run([OBJDUMP, "-h", os.path.join(tree, "usr/bin/zorwol")],
                                  capture_output=True, text=True, check=True).stdout
        self.assertNotIn(".comment", sections)
        self.assertNotIn(".symtab", sections)

    def check_zip(self, folder, packages):
        self.assertEqual(packages, [f"zorwol-{VERSION}-windows-x86_64.zip"])
        texts_names = ("README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt")
        with zipfile.ZipFile(os.path.join(folder, packages[0])) as archive:
            self.assertEqual(sorted(archive.namelist()), sorted(("zorwol.exe",) + texts_names))
            self.assertEqual(archive.read("zorwol.exe")[:2], b"MZ")
            texts = {name: archive.read(name) for name in texts_names}
            shipped = os.path.join(BUILD, "shipped")
            shutil.rmtree(shipped, ignore_errors=True)
            archive.extract("zorwol.exe", shipped)
        for name, text in texts.items():
            self.assertTrue(text.endswith(b"\r\n"), name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), f"{name}: a bare LF")
            self.assertEqual(text.count(b"\r"), text.count(b"\r\n"), f"{name}: a bare CR")
            self.assertNotIn(b"\b", text, f"{name}: overstrike")
        self.assertIn(b"\r\nUsage\r\n", texts["README.txt"])
        self.assertIn(b"THIRD-PARTY-NOTICES.txt", texts["README.txt"])
        with open(os.path.join(os.path.dirname(__file__), "..", "LICENSE"), "rb") as f:
            self.assertEqual(texts["LICENSE.txt"], f.read().replace(b"\n", b"\r\n"))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    BUILD, static_runtime, ARCHITECTURE, OBJDUMP = sys.argv[1:]
    STATIC_RUNTIME = static_runtime.upper() in ("ON", "1", "TRUE", "YES")
    del sys.argv[1:]
    windows = os.path.exists(os.path.join(BUILD, "zorwol.exe"))
    missing = [tool for tool in ("file", "dpkg-shlibdeps") if shutil.which(tool) is None]
    if missing and not windows:
        print(f"skipped: a .deb needs {' and '.join(missing)}")
        sys.exit(77)
    unittest.main(verbosity=2)
