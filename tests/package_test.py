#!/usr/bin/env python3
"""Makes the build's package with cpack in a scratch folder and checks what a
user downloads: its SHA-256 file, and what the user unpacks: on Linux the
.deb (name, fields, files, modes, the stripped program), on Windows the zip
(its four files, texts with CR LF line ends). The zip's zorwol.exe is left in
BUILD_DIR/shipped for the tests of the program as shipped.

Usage: package_test.py BUILD_DIR LINKED ARCHITECTURE MACHINE OBJDUMP RUNNER

LINKED says what the Linux program links statically: full (everything: the
program then comes as a tarball and, where rpmbuild is installed and RPM
systems run on MACHINE, as an RPM too), runtime (libstdc++ and libgcc) or
dynamic. ARCHITECTURE is the .deb's Debian architecture (empty for the zip),
MACHINE the processor the tarball is named for, and RUNNER, empty natively,
how a packaged program of a cross build runs (qemu-user on a given core).

Exits 77, which CTest counts as skipped, where cpack cannot make a .deb
(no file or dpkg-shlibdeps, as on a distribution other than Debian's).
"""

import gzip
import hashlib
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

import release

BUILD = LINKED = ARCHITECTURE = MACHINE = OBJDUMP = None
RUNNER = []
VERSION = release.version()
PACKAGES = (".deb", ".zip", ".tar.gz", ".rpm")


def make_package(folder):
    # Under the strictest usual umask, so the modes checked below owe nothing to it.
    subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", folder],
                   check=True, capture_output=True, preexec_fn=lambda: os.umask(0o077))
    return sorted(name for name in os.listdir(folder) if name.endswith(PACKAGES))


def version_line(program, root=None):
    """What the packaged program prints for -v, run as a user would run it:
    inside root, where one is given and may be changed to."""
    if root and os.geteuid() == 0 and not RUNNER:
        inside = "/" + os.path.relpath(program, root)
        return subprocess.run([inside, "-v"], capture_output=True, text=True, check=True,
                              preexec_fn=lambda: os.chroot(root)).stdout
    return subprocess.run(RUNNER + [program, "-v"], capture_output=True, text=True,
                          check=True).stdout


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
                return
            deb = f"zorwol_{VERSION}-1_{ARCHITECTURE}.deb"
            expected = [deb]
            if LINKED == "full":
                expected.append(f"zorwol-{VERSION}-linux-{MACHINE}.tar.gz")
                if MACHINE in ("x86_64", "aarch64") and shutil.which("rpmbuild"):
                    expected.append(f"zorwol-{VERSION}-1.{MACHINE}.rpm")
            self.assertEqual(packages, sorted(expected))
            self.check_deb(os.path.join(folder, deb))
            if LINKED == "full":
                self.check_tarball(os.path.join(folder, expected[1]))
            if len(expected) == 3:
                self.check_rpm(os.path.join(folder, expected[2]))

    def check_tarball(self, tarball):
        top = os.path.basename(tarball).removesuffix(".tar.gz")
        with tarfile.open(tarball) as archive:
            members = {m.name: m for m in archive.getmembers()}
            self.assertEqual(sorted(members), [top] + [f"{top}/{name}" for name in (
                "LICENSE", "THIRD-PARTY-NOTICES", "zorwol", "zorwol.1")])
            for name, member in members.items():
                self.assertEqual((member.uid, member.gid, member.uname, member.gname),
                                 (0, 0, "root", "root"), name)
                executable = member.isdir() or name.endswith("/zorwol")
                self.assertEqual(member.mode, 0o755 if executable else 0o644, name)
            notices = archive.extractfile(f"{top}/THIRD-PARTY-NOTICES").read().decode()
            with tempfile.TemporaryDirectory() as root:
                archive.extract(f"{top}/zorwol", root)
                # A root that holds the program alone.
                line = version_line(os.path.join(root, top, "zorwol"), root)
        self.assertTrue(line.endswith(f"version {VERSION}\n"), line)
        self.assertIn("GNU LESSER GENERAL PUBLIC LICENSE", notices)
        self.assertIn("GCC RUNTIME LIBRARY EXCEPTION", notices)
        self.assertRegex(notices, r"\(source package (glibc|cross-toolchain-base) \S+\)")

    def check_rpm(self, rpm):
        def query(*what):
            return subprocess.run(["rpm", "-qp", *what, rpm], capture_output=True, text=True,
                                  check=True).stdout

        self.assertEqual(query("--qf", "%{NAME} %{VERSION}-%{RELEASE} %{ARCH} %{LICENSE}"),
                         f"zorwol {VERSION}-1 {MACHINE} MIT")
        self.assertEqual(query("-l").split(), [
            "/usr/bin/zorwol", "/usr/share/licenses/zorwol/LICENSE",
            "/usr/share/licenses/zorwol/THIRD-PARTY-NOTICES", "/usr/share/man/man1/zorwol.1.gz"])
        # Nothing to require beyond what any rpm understands.
        self.assertEqual([r for r in query("-R").splitlines() if not r.startswith("rpmlib(")],
                         [])
        with tempfile.TemporaryDirectory() as root:
            payload = subprocess.run(["rpm2cpio", rpm], capture_output=True, check=True).stdout
            subprocess.run(["cpio", "-idm", "--quiet"], input=payload, cwd=root, check=True)
            line = version_line(os.path.join(root, "usr/bin/zorwol"), root)
        self.assertTrue(line.endswith(f"version {VERSION}\n"), line)

    def check_deb(self, deb):

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                                  text=True, check=True).stdout

        self.assertEqual(field("Version"), f"{VERSION}-1\n")
        self.assertEqual(field("Architecture"), ARCHITECTURE + "\n")
        if LINKED == "full":
            self.assertEqual(field("Depends").strip(), "")
            self.assertRegex(field("Static-Built-Using"),
                             r"^(glibc|cross-toolchain-base) \(= \S+\), gcc-\d+(-cross)? \(= \S+\)\n$")
        elif LINKED == "runtime":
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
        expected = {
            "./usr/bin/zorwol": "-rwxr-xr-x",
            "./usr/share/doc/zorwol/changelog.Debian.gz": "-rw-r--r--",
            "./usr/share/doc/zorwol/copyright": "-rw-r--r--",
            "./usr/share/lintian/overrides/zorwol": "-rw-r--r--",
            "./usr/share/man/man1/zorwol.1.gz": "-rw-r--r--",
        }
        if LINKED == "full":
            expected["./usr/share/doc/zorwol/THIRD-PARTY-NOTICES.gz"] = "-rw-r--r--"
        self.assertEqual(files, expected)
        for path, (mode, owner) in entries.items():
            self.assertEqual(owner, "root/root", path)
            if path.endswith("/"):
                self.assertEqual(mode, "drwxr-xr-x", path)

        tree = os.path.join(os.path.dirname(deb), "tree")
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
        self.assertEqual("libstdc++" in copyright_text, LINKED != "dynamic")
        self.assertEqual("GNU C Library" in copyright_text, LINKED == "full")
        program = os.path.join(tree, "usr/bin/zorwol")
        sections = subprocess.run([OBJDUMP, "-h", program],
                                  capture_output=True, text=True, check=True).stdout
        self.assertNotIn(".comment", sections)
        self.assertNotIn(".symtab", sections)
        if LINKED == "full":
            line = version_line(program, tree)
            self.assertTrue(line.endswith(f"version {VERSION}\n"), line)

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
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    BUILD, LINKED, ARCHITECTURE, MACHINE, OBJDUMP, runner = sys.argv[1:]
    RUNNER = runner.split()
    del sys.argv[1:]
    windows = os.path.exists(os.path.join(BUILD, "zorwol.exe"))
    missing = [tool for tool in ("file", "dpkg-shlibdeps") if shutil.which(tool) is None]
    if missing and not windows:
        print(f"skipped: a .deb needs {' and '.join(missing)}")
        sys.exit(77)
    unittest.main(verbosity=2)
