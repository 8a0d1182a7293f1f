#!/usr/bin/env python3
"""Installs the MSI as a fleet's tools do, silently, under wine in a fresh
prefix of its own, with the msiexec lines of the Windows README.txt typed
in cmd: the four files and the system PATH entry are there, a new cmd wakes
127.0.0.1 with zorwol by name, the same version installs again, and
uninstalling leaves nothing behind. Then an MSI of a later version (made
here from the same files) replaces it and leaves one entry, and the older
one is refused.

Usage: install_test.py BUILD_DIR
The MSI is BUILD_DIR/shipped/zorwol.msi, which the package test leaves, and
the README BUILD_DIR/package/README.txt.
Skipped (tests/skip.py) where wine or msitools is missing.
"""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests"))
import packets  # noqa: E402
import wine  # noqa: E402
from skip import skip  # noqa: E402
sys.path.insert(0, os.path.join(HERE, ".."))
import artifacts  # noqa: E402
import formats  # noqa: E402

BUILD = None
ENVIRONMENT_KEY = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
# msiexec's 1603, a fatal error, as wine's exit status carries it: its low byte.
FATAL_ERROR = 1603 & 0xFF


def readme_lines():
    """The msiexec lines of README.txt: install, install with a log,
    uninstall."""
    with open(os.path.join(BUILD, "package", "README.txt"), encoding="ascii") as f:
        section = f.read().split("\nInstalling on many computers\n", 1)[1]
    return [line.strip() for line in section.splitlines()
            if line.strip().startswith("start /wait msiexec ")]


def later(version):
    parts = version.split(".")
    return ".".join(parts[:-1] + [str(int(parts[-1]) + 1)])


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.prefix = os.path.join(cls.work, "prefix")
        cls.environment = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all")
        os.mkdir(cls.prefix)
        # Its own server, ended when the test ends. What starts the prefix
        # writes to /dev/null: wine's helper processes would otherwise
        # inherit the pipes, and their reading would never end.
        quiet = {"env": cls.environment, "stdin": subprocess.DEVNULL,
                 "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "check": True}
        subprocess.run(["wineserver", "-p"], **quiet)
        subprocess.run([*wine.COMMAND, "wineboot", "-i"], **quiet)
        with open(os.path.join(BUILD, "packaging.json"), encoding="utf-8") as f:
            cls.facts = json.load(f)
        # Under its release name, in the folder that README's lines run in.
        [name] = [artifacts.file_name(row) for row in artifacts.select(kind="msi")]
        cls.msi = os.path.join(cls.work, name)
        shutil.copy(os.path.join(BUILD, "shipped", "zorwol.msi"), cls.msi)
        # The same files, packed as the next version.
        tree = os.path.join(cls.work, "tree")
        subprocess.run(["msiextract", "-C", tree, cls.msi], capture_output=True, check=True)
        cls.newer = os.path.join(cls.work, "newer.msi")
        msi = formats.load("msi")
        msi.make(os.path.join(tree, msi.FOLDER), cls.newer,
             dict(cls.facts, version=later(cls.facts["version"])))
        cls.path_before = cls.entries_of_path()

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.environment)
        subprocess.run(["wineserver", "-w"], env=cls.environment)
        shutil.rmtree(cls.work)

    @classmethod
    def wine(cls, *command, check=True):
        done = subprocess.run([*wine.COMMAND, *command], env=cls.environment, capture_output=True,
                              text=True, stdin=subprocess.DEVNULL)
        if check and done.returncode:
            raise AssertionError(f"{command}: status {done.returncode}\n{done.stdout}"
                                 f"{done.stderr}")
        return done

    folder_name = "C:\\Program Files\\zorwol\\"

    @classmethod
    def entries_of_path(cls):
        """The system PATH's folders. wine's msiexec leaves the separator
        before a folder it removes, so empty entries are passed over; a PATH
        with one (as after an upgrade there) also keeps wine's cmd from
        finding a program by name, so the program is run by name only after
        the first install."""
        shown = cls.wine("reg", "query", ENVIRONMENT_KEY, "/v", "PATH").stdout
        return [entry for entry in shown.split("REG_EXPAND_SZ", 1)[1].strip().split(";")
                if entry]

    def msiexec(self, *arguments):
        return self.wine("msiexec", *arguments, "/qn", check=False).returncode

    def typed(self, line):
        """A line as typed in cmd, in the MSI's folder: its status."""
        return subprocess.run([*wine.COMMAND, "cmd", "/c", line], env=self.environment,
                              cwd=self.work, capture_output=True,
                              stdin=subprocess.DEVNULL).returncode

    def entries(self):
        """Programs and Features: each zorwol entry's version."""
        found = {}
        for line in self.wine("uninstaller", "--list").stdout.splitlines():
            code, _, name = line.partition("|||")
            if name == "zorwol":
                shown = self.wine("reg", "query", f"{UNINSTALL_KEY}\\{code}").stdout
                found[code] = {key: value for key, _, value in
                               (line.strip().partition("    REG_SZ    ")
                                for line in shown.splitlines()) if value}
        return found

    def folder(self):
        return os.path.join(self.prefix, "drive_c", "Program Files", "zorwol")

    def wake_by_name(self):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as receiver:
            receiver.bind(("127.0.0.1", 0))
            port = receiver.getsockname()[1]
            done = self.wine("cmd", "/c", f"zorwol {port} 127.0.0.1 {packets.MAC}", check=False)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            # zorwol has sent all three before it exits.
            receiver.setblocking(False)
            received = []
            try:
                while True:
                    received.append(receiver.recv(4096))
            except BlockingIOError:
                pass
        self.assertEqual(received, [packets.packet(packets.MAC_BYTES)] * 3)

    def installed(self):
        self.assertEqual(sorted(os.listdir(self.folder())), [
            "LICENSE.txt", "README.txt", "THIRD-PARTY-NOTICES.txt", "zorwol.exe"])
        self.assertEqual(self.entries_of_path().count(self.folder_name), 1)

    def nothing_left(self):
        self.assertFalse(os.path.exists(self.folder()))
        self.assertEqual(self.entries(), {})
        self.assertEqual(self.entries_of_path(), self.path_before)

    def test_readme_lines(self):
        install, logged, uninstall = readme_lines()
        version = self.facts["version"]
        with self.subTest("a silent install"):
            self.assertEqual(self.typed(install), 0)
            self.installed()
            self.assertEqual(self.entries_of_path(), self.path_before + [self.folder_name])
            [entry] = self.entries().values()
            self.assertEqual((entry["DisplayName"], entry["DisplayVersion"], entry["Publisher"]),
                             ("zorwol", version, self.facts["maintainer"].split(" <")[0]))
            self.wake_by_name()
        with self.subTest("the same version again, with a log"):
            self.assertEqual(self.typed(logged), 0)
            self.installed()
            self.assertEqual(len(self.entries()), 1)
            log = os.path.join(self.prefix, "drive_c", "windows", "temp", "zorwol-install.log")
            self.assertTrue(os.path.getsize(log))
        with self.subTest("uninstalling leaves nothing"):
            self.assertEqual(self.typed(uninstall), 0)
            self.nothing_left()

    def test_upgrade_and_downgrade(self):
        version = self.facts["version"]
        self.assertEqual(self.msiexec("/i", self.msi), 0)
        with self.subTest("a later version replaces it"):
            self.assertEqual(self.msiexec("/i", self.newer), 0)
            self.installed()
            [entry] = self.entries().values()
            self.assertEqual(entry["DisplayVersion"], later(version))
        with self.subTest("the older one is then refused"):
            self.assertEqual(self.msiexec("/i", self.msi), FATAL_ERROR)
            [entry] = self.entries().values()
            self.assertEqual(entry["DisplayVersion"], later(version))
        self.assertEqual(self.msiexec("/x", self.newer), 0)
        self.nothing_left()


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    BUILD = sys.argv.pop(1)
    missing = [tool for tool in ("wine", "msiextract", "wixl", "faketime")
               if shutil.which(tool) is None]
    if missing:
        skip(f"no {' or '.join(missing)} to install the MSI with")
    if not os.path.exists(os.path.join(BUILD, "shipped", "zorwol.msi")):
        sys.exit("no MSI in BUILD_DIR/shipped: the package test leaves it there")
    unittest.main(verbosity=2)
