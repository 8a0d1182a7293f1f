#!/usr/bin/env python3
"""Runs every example of the user's documents as typed in its shell, on
loopback, and checks what it states: the manual page's commands (its first
wake, its EXAMPLES, its crontab line and its install lines) in a POSIX
shell against the built program, and the form of its systemd units; with
--wine, the cmd examples of the Windows README.txt in wine's cmd, its
PowerShell examples as PowerShell passes them, and its batch file in wine's
cmd, against zorwol.exe, and the form of its schtasks line. Paths and the
port of an unattended example are replaced by the test's own.

Usage: examples_test.py PAGE PROGRAM
       examples_test.py --wine README_TXT ZORWOL_EXE
       examples_test.py --for-system PAGE FOLDER

The last writes into FOLDER, for .ci/bare-debian to try on a system, the
page's systemd units, its crontab line (crontab) and its install lines
(install).

PAGE is the manual page's source as the build makes it. Each example's port
9 becomes a listener's; the addresses are loopback ones.
"""

import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

import wine
from packets import MAC2_BYTES as MAC2, MAC_BYTES as MAC, packet

WINE = False
DOCUMENT = PROGRAM = None

# What each example states it wakes, by the arguments that it gives the
# program: (address, MAC, password) for each target, in order.
STATED = {
    "9 127.0.0.1 00-0D-56-AC-E4-7C": [("127.0.0.1", MAC, b"")],
    "9 127.0.0.1 00-0D-56-AC-E4-7C secret": [("127.0.0.1", MAC, b"secret")],
    "9 -l 127.0.0.1 00-0D-56-AC-E4-7C ; 127.1 01-23-45-67-89-AB":
        [("127.0.0.1", MAC, b""), ("127.0.0.1", MAC2, b"")],
    "9 -l 127.0.0.1 00-0D-56-AC-E4-7C ; 127.0.0.2 01-23-45-67-89-AB":
        [("127.0.0.1", MAC, b""), ("127.0.0.2", MAC2, b"")],
}
# The @ form wakes the targets of the file that the document shows.
FILE_FORM = "9 @targets.txt"


def targets_of(target_file):
    return [(address, bytes.fromhex(mac.replace("-", "")), b"")
            for address, mac in (line.split() for line in target_file.splitlines())]


def manual_page():
    return subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", "-rLL=200n", DOCUMENT],
                          capture_output=True, text=True, check=True).stdout


def manual_section(page, name):
    """The section's lines, up to the next heading."""
    return page.split(f"\n{name}\n", 1)[1].split("\n\n" + re.search(
        r"\n\n([A-Z][A-Z ]+)\n", page.split(f"\n{name}\n", 1)[1])[1], 1)[0]


def examples_of(text, start):
    """The lines of text indented as examples that begin with start."""
    # Examples are indented past the text; the page's footer is not.
    return [line.strip() for line in text.splitlines()
            if line.startswith(" " * 8) and line.strip().startswith(start)]


def manual_unattended():
    """The page's crontab line, and its systemd service and timer as files
    hold them."""
    section = manual_section(manual_page(), "RUNNING UNATTENDED")
    units, unit = [], None
    for line in section.splitlines():
        if line.strip() == "[Unit]":
            unit = []
            units.append(unit)
        if unit is not None:
            if line.startswith(" " * 8) or not line.strip():
                unit.append(line.strip())
            else:
                unit = None
    return examples_of(section, "30 ")[0], ["\n".join(unit).strip() + "\n" for unit in units]


def manual_examples():
    """The page's example commands, and the target file it shows."""
    page = manual_page()
    commands = (examples_of(manual_section(page, "THE FIRST WAKE"), "zorwol ") +
                examples_of(page.split("\nEXAMPLES\n", 1)[1], "zorwol "))
    target_file = page.split("\nTARGET FILE\n", 1)[1].split("\n\n", 2)[1].strip() + "\n"
    return commands, target_file


def readme_examples(shell):
    """The README's example commands for cmd or PowerShell, and its target file."""
    with open(DOCUMENT, encoding="ascii") as f:
        text = f.read().replace("\r\n", "\n")
    block = text.split(f"\nExamples in {shell}", 1)[1].split(":\n\n", 1)[1].split("\n\n", 1)[0]
    commands = [line.strip() for line in block.splitlines()
                if line.strip().startswith(("zorwol ", ".\\zorwol.exe "))]
    lines = text.split("\nThe target file\n", 1)[1].split("\n\n", 3)[2]
    return commands, "".join(line.strip() + "\r\n" for line in lines.splitlines())


def readme_unattended():
    """The README's batch file, with its name, and its schtasks line."""
    with open(DOCUMENT, encoding="ascii") as f:
        text = f.read().replace("\r\n", "\n")
    section = text.split("\nRunning it unattended\n", 1)[1]
    found = re.search(r"A batch file,\s+(\S.*?\.cmd):\n\n", section)
    name = found[1]
    batch = section[found.end():].split("\n\n", 1)[0]
    schtasks = next(line.strip() for line in section.splitlines()
                    if line.strip().startswith("schtasks "))
    return name, [line[2:] for line in batch.splitlines()], schtasks


def powershell_arguments(command):
    """The arguments PowerShell passes for a command of plain words and
    single-quoted ones; a bare ; would end the command there, and a leading
    @ would start a splat or an array."""
    words = command.split()[1:]
    for word in words:
        if word == ";" or word.startswith("@"):
            raise AssertionError(f"PowerShell reads {word!r} as syntax: quote it")
    return [word.strip("'") for word in words]


class Listeners:
    """UDP sockets on one port of 127.0.0.1 and 127.0.0.2."""

    def __init__(self):
        self.sockets = {}
        for address in ("127.0.0.1", "127.0.0.2"):
            sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            sock.bind((address, self.sockets["127.0.0.1"].getsockname()[1]
                       if self.sockets else 0))
            sock.settimeout(1.0)
            self.sockets[address] = sock
        self.port = self.sockets["127.0.0.1"].getsockname()[1]

    def received(self, expected):
        """(address, payload) of what arrived, in order for each address."""
        got = []
        for address, sock in self.sockets.items():
            want = sum(1 for a, _ in expected if a == address)
            sock.settimeout(1.0 if want else 0.05)
            while True:
                try:
                    got.append((address, sock.recv(2048)))
                except socket.timeout:
                    break
        return got

    def close(self):
        for sock in self.sockets.values():
            sock.close()


class Examples(unittest.TestCase):
    def check(self, key, target_file, run):
        """Runs an example through run(port) and checks what it states."""
        stated = dict(STATED, **{FILE_FORM: targets_of(target_file)})
        self.assertIn(key, stated, "an example whose outcome this test does not know")
        expected = [(address, packet(mac, password))
                    for address, mac, password in stated[key] for _ in range(3)]
        listeners = Listeners()
        try:
            result = run(listeners.port)
            received = listeners.received(expected)
        finally:
            listeners.close()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(received, sorted(expected, key=lambda r: r[0] != "127.0.0.1"))

    def in_folder(self, target_file):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        with open(os.path.join(folder, "targets.txt"), "w", newline="") as f:
            f.write(target_file)
        return folder

    def test_manual_examples_in_a_posix_shell(self):
        if WINE:
            self.skipTest("the manual's examples are for a POSIX shell")
        commands, target_file = manual_examples()
        self.assertGreaterEqual(len(commands), 4)
        folder = self.in_folder(target_file)
        env = dict(os.environ, PATH=os.path.dirname(PROGRAM) + os.pathsep + os.environ["PATH"])
        for command in commands:
            with self.subTest(command):
                # The key is what the words mean; the shell is what runs them.
                key = " ".join(shlex.split(command)[1:])
                self.check(key, target_file, lambda port: subprocess.run(
                    ["sh", "-c", re.sub(r"^zorwol 9 ", f"zorwol {port} ", command)],
                    cwd=folder, env=env, capture_output=True, timeout=60))

    def test_manual_crontab_line_and_units(self):
        if WINE:
            self.skipTest("the manual's examples are for a POSIX shell")
        line, units = manual_unattended()
        _, target_file = manual_examples()
        cron = re.fullmatch(r'((?:\S+ ){5})\{ date -Is; (/\S+/zorwol) 9 @(/\S+); '
                            r'echo "status \$\?"; \} >>(/\S+) 2>&1', line)
        self.assertIsNotNone(cron, "five time fields, absolute paths and a log")
        # The program that a .deb and an RPM install.
        self.assertEqual(cron[2], "/usr/bin/zorwol")
        for field, pattern in zip(cron[1].split(), (r"\d+", r"\d+", r"\*", r"\*", r"[\d,-]+")):
            self.assertRegex(field, "^" + pattern + "$")
        # The command as cron runs it, with the test's program, file, log and port.
        folder = self.in_folder(target_file)
        log = os.path.join(folder, "zorwol.log")
        command = line.split(None, 5)[5]
        command = (command.replace(cron[2], PROGRAM).replace(cron[3], f"{folder}/targets.txt")
                   .replace(cron[4], log))
        self.check(FILE_FORM, target_file, lambda port: subprocess.run(
            ["sh", "-c", command.replace(" 9 @", f" {port} @")], cwd="/",
            capture_output=True, timeout=60))
        # The time of the run, what zorwol said (nothing) and its status.
        with open(log) as f:
            self.assertRegex(f.read(), r"^\d{4}-\d\d-\d\dT[\d:]+[+-][\d:]+\nstatus 0\n$")
        # The units: the same absolute command, once, and a timer for it.
        # .ci/bare-debian has systemd-analyze verify them where the .deb is
        # installed.
        self.assertEqual(len(units), 2)
        self.assertRegex(units[0], r"\n *Type=oneshot\n")
        self.assertEqual(re.findall(r"ExecStart=(.*)", units[0]),
                         [f"{cron[2]} 9 @{cron[3]}"])
        self.assertRegex(units[1], r"\n *OnCalendar=\S")
        self.assertRegex(units[1], r"\n *WantedBy=timers.target")

    def test_manual_install_lines(self):
        if WINE:
            self.skipTest("the manual's examples are for a POSIX shell")
        lines = examples_of(manual_section(manual_page(), "THE FIRST WAKE"), "install ")
        self.assertEqual(len(lines), 2)
        source = tempfile.mkdtemp()
        prefix = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, source)
        self.addCleanup(shutil.rmtree, prefix)
        shutil.copy(PROGRAM, os.path.join(source, "zorwol"))
        shutil.copy(DOCUMENT, os.path.join(source, "zorwol.1"))
        # As a fresh Debian's /usr/local: no man1 folder yet.
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "share/man"))
        for line in lines:
            subprocess.run(["sh", "-c", line.replace("/usr/local/", prefix + "/")], cwd=source,
                           check=True)
        for path, mode in (("bin/zorwol", 0o755), ("share/man/man1/zorwol.1", 0o644)):
            self.assertEqual(os.stat(os.path.join(prefix, path)).st_mode & 0o777, mode, path)

    def test_readme_batch_file_and_task(self):
        if not WINE:
            self.skipTest("README.txt is Windows'")
        name, batch, schtasks = readme_unattended()
        _, target_file = readme_examples("cmd")
        folder = name.rsplit("\\", 1)[0] + "\\"
        self.assertRegex(folder, r"^[A-Z]:\\")
        # Every path of the batch file is absolute: in the folder of the task.
        self.assertEqual(re.findall(r"(?<![\w:\\])\w+\.(?:exe|txt|log)", " ".join(batch)), [])
        # A path with spaces is quoted inside /tr with \".
        quoted = '"\\"' + name + '\\""' if " " in name else name
        self.assertRegex(schtasks, r'^schtasks /create /tn "[^"]+" /tr ' + re.escape(quoted) +
                         r" /sc weekly /d (MON|TUE|WED|THU|FRI|SAT|SUN)(,(MON|TUE|WED|THU|FRI|SAT|SUN))*"
                         r" /st \d\d:\d\d /ru SYSTEM$")
        # The batch file run in wine's cmd, from another folder, with the
        # test's folder for the task's.
        work = self.in_folder(target_file)
        shutil.copy(PROGRAM, os.path.join(work, "zorwol.exe"))
        windows_work = subprocess.run(wine.COMMAND + ["winepath", "-w", work],
                                      capture_output=True, text=True,
                                      check=True).stdout.strip() + "\\"
        self.assertTrue(any(" 9 @" in line for line in batch))

        def run_batch(port):
            with open(os.path.join(work, "wake.cmd"), "w", newline="\r\n") as f:
                for line in batch:
                    f.write(line.replace(folder, windows_work).replace(" 9 @", f" {port} @") + "\n")
            return subprocess.run(wine.COMMAND + ["cmd", "/c", windows_work + "wake.cmd"], cwd="/",
                                  capture_output=True, timeout=60)

        self.check(FILE_FORM, target_file, run_batch)
        with open(os.path.join(work, "wake.log"), "rb") as f:
            self.assertEqual(f.read(), b"")

    def test_commands_for_other_machines_have_their_forms(self):
        """What cannot run here (powercfg, netsh, icacls, schtasks) holds to
        the forms that Windows' own documentation gives them."""
        if WINE:
            with open(DOCUMENT, encoding="ascii") as f:
                text = " ".join(f.read().split())
        else:
            text = " ".join(manual_page().split())
        # A device name, as wake_programmable lists it, not the connection's.
        enable = re.findall(r'powercfg /deviceenablewake "([^"]+)"', text)
        self.assertTrue(enable)
        self.assertNotIn("Ethernet", enable)
        self.assertIn("powercfg /devicequery wake_programmable", text)
        # The narrow fix for Fast Startup beside the wide one.
        self.assertIn("Turn on fast startup", text)
        self.assertRegex(text, r"powercfg /hibernate off \S+ (too|also)|removes hibernation")
        # A neighbour entry, and how it goes again.
        self.assertRegex(text, r'netsh interface ipv4 add neighbors "[^"]+" ADDRESS '
                               r"[0-9a-f]{2}(-[0-9a-f]{2}){5}\b")
        self.assertRegex(text, r'netsh interface ipv4 delete neighbors "[^"]+" ADDRESS\b')
        if not WINE:
            return
        # A folder that SYSTEM runs from, locked down by well-known SIDs.
        self.assertRegex(text, r"icacls C:\\\S+ /inheritance:r( /grant:r \*S-1-5-[\d-]+:"
                               r"\(OI\)\(CI\)(F|RX))+ ")
        # The task's last result, read by its name.
        name = re.search(r'schtasks /create /tn "([^"]+)"', text)[1]
        self.assertIn(f'schtasks /query /tn "{name}" /v /fo list', text)

    def test_readme_examples_in_cmd(self):
        if not WINE:
            self.skipTest("README.txt is Windows'")
        commands, target_file = readme_examples("cmd")
        self.assertGreaterEqual(len(commands), 4)
        folder = self.in_folder(target_file)
        shutil.copy(PROGRAM, os.path.join(folder, "zorwol.exe"))
        for command in commands:
            with self.subTest(command):
                key = " ".join(command.split()[1:])
                line = re.sub(r"^zorwol 9 ", "zorwol {} ", command)
                self.check(key, target_file, lambda port: subprocess.run(
                    wine.COMMAND + ["cmd", "/c", line.format(port)], cwd=folder,
                    capture_output=True, timeout=60))

    def test_readme_examples_in_powershell(self):
        if not WINE:
            self.skipTest("README.txt is Windows'")
        commands, target_file = readme_examples("PowerShell")
        self.assertGreaterEqual(len(commands), 3)
        folder = self.in_folder(target_file)
        for command in commands:
            with self.subTest(command):
                # In zorwol's folder PowerShell runs the program as .\zorwol.exe.
                self.assertTrue(command.startswith(".\\zorwol.exe "), command)
                arguments = powershell_arguments(command)
                self.check(" ".join(arguments), target_file, lambda port: subprocess.run(
                    wine.COMMAND + [PROGRAM, str(port)] + arguments[1:], cwd=folder,
                    capture_output=True, timeout=60))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--for-system":
        DOCUMENT, folder = sys.argv[2:]
        line, (service, timer) = manual_unattended()
        install = examples_of(manual_section(manual_page(), "THE FIRST WAKE"), "install ")
        for name, text in (("zorwol-wake.service", service), ("zorwol-wake.timer", timer),
                           ("crontab", line + "\n"), ("install", "\n".join(install) + "\n")):
            with open(os.path.join(folder, name), "w") as f:
                f.write(text)
        sys.exit(0)
    if len(sys.argv) == 4 and sys.argv[1] == "--wine":
        WINE = True
        if shutil.which("wine") is None:
            print("skipped: wine is not installed")
            sys.exit(77)
        del sys.argv[1]
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    DOCUMENT, PROGRAM = map(os.path.abspath, sys.argv[1:])
    del sys.argv[1:]
    unittest.main(verbosity=2)
