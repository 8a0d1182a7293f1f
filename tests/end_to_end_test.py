#!/usr/bin/env python3
"""Runs the built zorwol as a black box: exit status, standard output and error,
and the datagrams a UDP listener on 127.0.0.1 receives (count, bytes, spacing).

Usage: end_to_end_test.py [--wine | --wrap COMMAND | --empty-root | --root ROOT] PROGRAM

Skipped (skip.py) when wine or COMMAND is missing, or when a root is asked
for by a user who may not change root.

With --wine, PROGRAM is zorwol.exe and runs under wine; what truly differs on
Windows (the form of argv[0], CR LF line ends, the error numbers, a folder
that cannot be opened) is taken from that platform. With --wrap, PROGRAM runs
under COMMAND (split at spaces), valgrind say, which must leave its output
and status alone. With --empty-root, PROGRAM is copied into a new, empty root
and runs there, where no C library and no loader are to be had; with --root,
PROGRAM is the path of the program inside ROOT (a system installed there).
Each case's files are then made inside the root.

Every datagram goes to 127.0.0.1. Address cases use loopback forms, or texts
that are refused before anything is sent.
"""

import atexit
import codecs
import errno
import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import release
import wine
from skip import skip
from packets import MAC, MAC2, MAC2_BYTES, MAC3, MAC3_BYTES, MAC_BYTES, packet



class Linux:
    other_script_password = "ERROR: password cannot be longer than 8 characters.\n"
    newline = "\n"
    port_zero_error = errno.EINVAL
    folder_output = "ERROR: unable to read file 'folder'\n"
    narrow = "utf-8"  # how the program's texts, and so its messages, are encoded
    env = None

    scratch = None  # where each case's folder is made
    preexec = None

    def __init__(self, program, wrapper=()):
        self.command = list(wrapper) + [program]
        self.name = program


class Chroot(Linux):
    """The program inside ROOT, run with ROOT as its root. The case's folder,
    inside ROOT too, stays its working folder across the change of root."""

    def __init__(self, root, program):
        super().__init__(program)
        self.scratch = root
        self.preexec = lambda: os.chroot(root)


class Wine:
    scratch = None
    preexec = None
    other_script_password = "ERROR: password cannot hold characters outside the ANSI code page.\n"
    newline = "\r\n"
    port_zero_error = 10022  # WSAEINVAL
    folder_output = "unable to open file 'folder'\n"  # the C runtime cannot open a folder
    # The ANSI code page of wine's default locale; what it lacks is '?'.
    narrow = "cp1252"
    # Wine reads the arguments and file names of the Unix side in the
    # locale's encoding.
    env = dict(os.environ, LC_ALL="C.UTF-8")

    def __init__(self, program):
        self.command = wine.COMMAND + [program]
        # A Windows program sees the Windows path of its own file as argv[0].
        self.name = subprocess.run(wine.COMMAND + ["winepath", "-w", program],
                                   capture_output=True, check=True, text=True).stdout.strip()


PLATFORM = None  # set from the command line

PAUSE = 0.010
# Kernel receive stamps are exact to well under this; a missing pause is not.
PAUSE_SLACK = 0.0005

# Linux's value, where Python does not name it: arrival stamps as a timespec.
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)

TERMINATED = "terminated prior to completion of operation\n"


def usage(program):
    return (
        f"Usage: {program} <port> <ip> <mac> [<password>]\n"
        "   or\n"
        f"Usage: {program} <port> -l <ip1> <mac1> ; <ip2> <mac2> ; <ip3> <mac3> ...\n"
        "   or\n"
        f"Usage: {program} <port> @<file>\n"
        "   where file contains lines formatted as <ip> <mac>\n"
    )


def mac_form_error(text):
    return f"ERROR: macAddress must be of the form '00-0D-56-AC-E4-7C' It was '{text}'.\n"


def address_error(text):
    return f"ERROR: inet_addr failed for address '{text}'.\n"


def thrice(*payloads):
    return [p for p in payloads for _ in range(3)]


class Listener:
    """A UDP socket on 127.0.0.1 that stamps each datagram as it arrives."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]

    def close(self):
        self.sock.close()

    def drain(self, expected, wait=1.0):
        """The (stamp, payload) pairs received, waiting up to wait seconds for
        the expected count and briefly for stragglers."""
        received = []
        deadline = time.monotonic() + wait
        while True:
            wait = deadline - time.monotonic() if len(received) < expected else 0.05
            if wait <= 0 or not select.select([self.sock], [], [], wait)[0]:
                return received
            data, ancillary, _, _ = self.sock.recvmsg(2048, 64)
            stamp = None
            for level, kind, value in ancillary:
                if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                    seconds, nanoseconds = struct.unpack("qq", value[:16])
                    stamp = seconds + nanoseconds / 1e9
            assert stamp is not None, "no arrival stamp"
            received.append((stamp, data))


def case(name, args, output="", status=0, sent=(), files=None):
    """One run of the program, in a scratch folder holding files (name: bytes). In
    args and output, {port} is the listener's port and {program} the program's
    name as invoked."""
    return dict(name=name, args=args, output=output, status=status, sent=list(sent),
                files=files or {})


def file_case(name, content, output="", status=0, sent=()):
    """A run of the @ form on one file, targets.txt, holding content."""
    return case(name, ["{port}", "@targets.txt"], output, status, sent, {"targets.txt": content})


def line_error(number):
    return f"ERROR: terminated processing line {number}\n"


DISPATCH = [
    case("no arguments", [], "{usage}", 1),
    case("version", ["-v"], "'{program}' version {version}\n"),
    case("version in capitals", ["-V"], "'{program}' version {version}\n"),
    case("double dash is no version", ["--v"], "{usage}", 1),
    case("version with more text", ["-vx"], "{usage}", 1),
    case("a lone port", ["{port}"], "{usage}", 1),
    case("two arguments without @", ["{port}", "list.txt"], "{usage}", 1),
    case("@ selects the file form", ["{port}", "@missing.txt"],
         "unable to open file 'missing.txt'\n", 1),
    case("@ must come first", ["{port}", "x@targets.txt"], "{usage}", 1),
    case("five arguments without -l", ["{port}", "127.0.0.1", MAC, "pw", "x"], "{usage}", 1),
    case("six arguments without -l", ["{port}", "127.0.0.1", MAC, ";", "127.0.0.1", MAC],
         "{usage}", 1),
    case("-l with too few arguments is one target",
         ["{port}", "-l", "127.0.0.1"], mac_form_error("127.0.0.1") + TERMINATED, 1),
    case("-L is not the list switch",
         ["{port}", "-L", "127.0.0.1", MAC], mac_form_error("127.0.0.1") + TERMINATED, 1),
]

SINGLE = [
    case("one target", ["{port}", "127.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("lower-case digits", ["{port}", "127.0.0.1", MAC.lower()],
         sent=thrice(packet(MAC_BYTES))),
    case("password", ["{port}", "127.0.0.1", MAC, "secret"],
         sent=thrice(packet(MAC_BYTES, b"secret"))),
    case("password of 8", ["{port}", "127.0.0.1", MAC, "12345678"],
         sent=thrice(packet(MAC_BYTES, b"12345678"))),
    case("empty password", ["{port}", "127.0.0.1", MAC, ""], sent=thrice(packet(MAC_BYTES))),
    case("password of 9", ["{port}", "127.0.0.1", MAC, "123456789"],
         "ERROR: password cannot be longer than 8 characters.\n" + TERMINATED, 1),
    case("colons", ["{port}", "127.0.0.1", "00:0D:56:AC:E4:7C"],
         mac_form_error("00:0D:56:AC:E4:7C") + TERMINATED, 1),
    case("MAC form before password", ["{port}", "127.0.0.1", "00-0D", "123456789"],
         mac_form_error("00-0D") + TERMINATED, 1),
    case("bad hex digit is silent", ["{port}", "127.0.0.1", "00-0D-56-AC-E4-7G"], TERMINATED, 1),
    case("address out of range", ["{port}", "127.0.0.300", MAC],
         address_error("127.0.0.300") + TERMINATED, 1),
    case("bad address before bad digit", ["{port}", "127.0.0.300", "00-0D-56-AC-E4-7G"],
         address_error("127.0.0.300") + TERMINATED, 1),
    case("short form", ["{port}", "127.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("hex form", ["{port}", "0x7f.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("octal form", ["{port}", "0177.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("one number", ["{port}", "2130706433", MAC], sent=thrice(packet(MAC_BYTES))),
    case("text after white space", ["{port}", "127.0.0.1 anything", MAC],
         sent=thrice(packet(MAC_BYTES))),
    case("leading space", ["{port}", " 127.0.0.1", MAC],
         address_error(" 127.0.0.1") + TERMINATED, 1),
]

LIST = [
    case("one pair", ["{port}", "-l", "127.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("separated pairs",
         ["{port}", "-l", "127.0.0.1", MAC, ";", "127.1", MAC2, ";", "0x7f.0.0.1", MAC3],
         sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES), packet(MAC3_BYTES))),
    case("adjacent pairs",
         ["{port}", "-l", "127.0.0.1", MAC, "127.1", MAC2, "0x7f.0.0.1", MAC3],
         sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES), packet(MAC3_BYTES))),
    case("trailing separator", ["{port}", "-l", "127.0.0.1", MAC, ";", "127.1", MAC2, ";"],
         sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES))),
    case("unpaired last token", ["{port}", "-l", "127.0.0.1", MAC, "127.1"],
         sent=thrice(packet(MAC_BYTES))),
    case("anything may follow -l", ["{port}", "-lx", "127.0.0.1", MAC],
         sent=thrice(packet(MAC_BYTES))),
    case("list has no password", ["{port}", "-l", "127.0.0.1", MAC, "secret"],
         sent=thrice(packet(MAC_BYTES))),
    case("a second separator is an address",
         ["{port}", "-l", "127.0.0.1", MAC, ";", ";", "127.1", MAC2],
         mac_form_error("127.1") + TERMINATED, 1, thrice(packet(MAC_BYTES))),
    case("a token that begins with ; is an address",
         ["{port}", "-l", "127.0.0.1", MAC, ";x", MAC2],
         address_error(";x") + TERMINATED, 1, thrice(packet(MAC_BYTES))),
    case("the failing pair stops the list",
         ["{port}", "-l", "127.0.0.1", MAC, "127.0.0.1", "00-0D-56-AC-E4-7G", "127.1", MAC3],
         TERMINATED, 1, thrice(packet(MAC_BYTES))),
]

PORTS = [
    case("plus sign", ["+{port}", "127.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("leading white space", [" \t{port}", "127.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("trailing text", ["{port}abc", "127.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("beyond 16 bits", ["{port_plus_65536}", "127.0.0.1", MAC],
         sent=thrice(packet(MAC_BYTES))),
    case("negative", ["{port_negative}", "127.0.0.1", MAC], sent=thrice(packet(MAC_BYTES))),
    case("beyond 32 bits", ["{port_plus_2_32}", "127.0.0.1", MAC],
         sent=thrice(packet(MAC_BYTES))),
    case("far beyond 64 bits", ["{port_huge}", "127.0.0.1", MAC],
         sent=thrice(packet(MAC_BYTES))),
    case("no digits is port 0", ["abc", "127.0.0.1", MAC],
         "ERROR: unable to send packet (Error #{port_zero_error}).\n" + TERMINATED, 1),
    case("port 0", ["0", "127.0.0.1", MAC],
         "ERROR: unable to send packet (Error #{port_zero_error}).\n" + TERMINATED, 1),
    case("65536 is port 0", ["65536", "-l", "127.0.0.1", MAC],
         "ERROR: unable to send packet (Error #{port_zero_error}).\n" + TERMINATED, 1),
]

M = MAC.encode()
M2 = MAC2.encode()
GOOD = b"127.0.0.1 " + M
# Tabs pad the address part: inet_addr stops at the first of them.
LINE_1023 = b"127.0.0.1" + b"\t" * (1023 - 9 - 1 - 17) + b" " + M
PIECE_1023 = b"127.0.0.1" + b"\t" * (1023 - 9)

FILES = [
    file_case("LF lines", GOOD + b"\n127.1 " + M2 + b"\n",
              sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES))),
    file_case("CR LF lines", GOOD + b"\r\n127.1 " + M2 + b"\r\n",
              sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES))),
    file_case("trailing blanks", GOOD + b" \t \r \n", sent=thrice(packet(MAC_BYTES))),
    file_case("no line end at the end", b"\n" + GOOD, sent=thrice(packet(MAC_BYTES))),
    file_case("empty file", b""),
    file_case("only blank and skipped lines", b"\n \t\r\n127.0.0.1\t" + M + b"\nword\n"),
    file_case("blank and skipped lines are counted",
              b"\n \t\r\n127.0.0.1\t" + M + b"\nword\n" + GOOD + b"\n127.0.0.1  " + M + b"\n"
              + GOOD + b"\n",
              line_error(6), 1, thrice(packet(MAC_BYTES))),
    file_case("two spaces", b"127.0.0.1  " + M + b"\n", line_error(1), 1),
    file_case("form feed and vertical tab are not trimmed", b"\f \f\n", line_error(1), 1),
    file_case("vertical tab after the MAC", GOOD + b"\v\n", line_error(1), 1),
    file_case("leading space, long rest", b" " + GOOD + b"\n", line_error(1), 1),
    file_case("leading space, MAC-long rest", b" " + M + b"\n",
              address_error(" " + MAC) + line_error(1), 1),
    file_case("MAC of the wrong form", b"127.0.0.1 00:0D:56:AC:E4:7C\n",
              mac_form_error("00:0D:56:AC:E4:7C") + line_error(1), 1),
    file_case("bad hex digit is silent", b"127.0.0.1 00-0D-56-AC-E4-7G\n", line_error(1), 1),
    file_case("address fails on line 3",
              GOOD + b"\n127.1 " + M2 + b"\n127.0.0.300 " + M + b"\n" + GOOD + b"\n",
              address_error("127.0.0.300 " + MAC) + line_error(3), 1,
              thrice(packet(MAC_BYTES), packet(MAC2_BYTES))),
    file_case("a line of 1023 and its line end are two lines",
              LINE_1023 + b"\n" + b"x y\n", line_error(3), 1, thrice(packet(MAC_BYTES))),
    file_case("a longer line arrives in pieces", PIECE_1023 + b" " + M + b"\n",
              address_error(" " + MAC) + line_error(2), 1),
    file_case("a NUL byte ends the line", GOOD + b"\0 and more\nx y\n", line_error(2), 1,
              thrice(packet(MAC_BYTES))),
    file_case("a line that begins with NUL is blank", b"\0" + GOOD + b"\nx y\n", line_error(2), 1),
    case("missing file", ["{port}", "@missing.txt"], "unable to open file 'missing.txt'\n", 1),
    case("empty file name", ["{port}", "@"], "unable to open file ''\n", 1),
    case("a folder cannot be read", ["{port}", "@folder"], "{folder_output}", 1,
         files={"folder/": b""}),
    case("the port of the file form as atoi reads it",
         ["{port_plus_65536}x", "@targets.txt"], sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES)),
         files={"targets.txt": GOOD + b"\n127.1 " + M2 + b"\n"}),
]


def marked(encoding, text):
    """text as a Windows tool saves it: a byte-order mark, then the encoding."""
    mark = {"utf-8": codecs.BOM_UTF8, "utf-16-le": codecs.BOM_UTF16_LE,
            "utf-16-be": codecs.BOM_UTF16_BE, "utf-32-le": codecs.BOM_UTF32_LE,
            "utf-32-be": codecs.BOM_UTF32_BE}[encoding]
    return mark + text.encode(encoding, "surrogatepass")


TWO = f"127.0.0.1 {MAC}\n127.1 {MAC2}\n"

# Arguments and target files as Windows gives them. Texts are handed on in the
# platform's narrow encoding: UTF-8 on Linux; on Windows the ANSI code page,
# where a character it lacks is '?', never a look-alike.
ENCODINGS = [
    case("a name with ŝ where only the s-name exists", ["{port}", "@targetŝ.txt"],
         "unable to open file 'targetŝ.txt'\n", 1, files={"targets.txt": GOOD + b"\n"}),
    case("a Cyrillic name", ["{port}", "@целі.txt"], sent=thrice(packet(MAC_BYTES)),
         files={"целі.txt": GOOD + b"\n"}),
    case("a CJK name", ["{port}", "@目標.txt"], sent=thrice(packet(MAC_BYTES)),
         files={"目標.txt": GOOD + b"\n"}),
    # A best-fit 1 would wake 127.0.0.1.
    case("a fullwidth digit in an address", ["{port}", "127.0.0.１", MAC],
         address_error("127.0.0.１") + TERMINATED, 1),
    # A best-fit quotation mark would end the quoted argument, and the rest
    # would be taken as a password.
    case("a fullwidth quotation mark in an argument", ["{port}", "127.0.0.1", MAC + "＂ x"],
         mac_form_error(MAC + "＂ x") + TERMINATED, 1),
    # On Windows the receiver would get ?????? for it: refused. In UTF-8 it
    # is 12 bytes, too long.
    case("a password in another script", ["{port}", "127.0.0.1", MAC, "пароль"],
         "{other_script_password}" + TERMINATED, 1),
] + [
    file_case(f"{encoding} with a mark, {ends}", marked(encoding, TWO.replace("\n", end)),
              sent=thrice(packet(MAC_BYTES), packet(MAC2_BYTES)))
    for encoding in ("utf-8", "utf-16-le", "utf-16-be", "utf-32-le", "utf-32-be")
    for ends, end in (("LF", "\n"), ("CR LF", "\r\n"))
] + [
    file_case("UTF-16, a bad address on line 2",
              marked("utf-16-le", f"127.0.0.1 {MAC}\r\n127.0.0.300 {MAC}\r\n127.1 {MAC2}\r\n"),
              address_error("127.0.0.300 " + MAC) + line_error(2), 1, thrice(packet(MAC_BYTES))),
    file_case("UTF-16, a longer line arrives in pieces",
              marked("utf-16-be", (PIECE_1023 + b" " + M + b"\n").decode()),
              address_error(" " + MAC) + line_error(2), 1),
    file_case("UTF-16, a line of 1023 and its line end are two lines",
              marked("utf-16-le", (LINE_1023 + b"\n" + b"x y\n").decode()),
              line_error(3), 1, thrice(packet(MAC_BYTES))),
    file_case("UTF-16, text quoted in the narrow encoding",
              marked("utf-16-le", f"127.0.0.1é {MAC}\n"),
              address_error(f"127.0.0.1é {MAC}") + line_error(1), 1),
    file_case("UTF-16, no look-alike for what the code page lacks",
              marked("utf-16-be", f"127.0.0.ŝ {MAC}\n"),
              address_error(f"127.0.0.ŝ {MAC}") + line_error(1), 1),
    file_case("UTF-16, an odd last byte", marked("utf-16-le", TWO) + b"1",
              line_error(3), 1, thrice(packet(MAC_BYTES), packet(MAC2_BYTES))),
    file_case("UTF-16, an unpaired surrogate", marked("utf-16-be", f"{GOOD.decode()}\n\ud800" + TWO),
              line_error(2), 1, thrice(packet(MAC_BYTES))),
    file_case("UTF-32, a value past U+10FFFF on line 2",
              marked("utf-32-le", GOOD.decode() + "\n") + b"\x00\x00\x11\x00" +
              marked("utf-32-le", TWO)[4:], line_error(2), 1, thrice(packet(MAC_BYTES))),
    file_case("UTF-8 with a mark, a byte that is no UTF-8",
              codecs.BOM_UTF8 + GOOD + b"\n127.1 \xff" + M2 + b"\n", line_error(2), 1,
              thrice(packet(MAC_BYTES))),
    # The piece before it fills the buffer: the line that stops there is the next.
    file_case("UTF-8 with a mark, no UTF-8 right after a full piece",
              codecs.BOM_UTF8 + b"#" + b"x" * 1022 + b"\xff", line_error(2), 1),
    # The bytes read while looking for a mark are the file's own.
    file_case("a plain file that begins like a mark", b"\xfe\n" + GOOD + b"\n",
              sent=thrice(packet(MAC_BYTES))),
    file_case("a plain file whose text begins like a mark", b"\xef\xbb " + M + b"\n",
              b"ERROR: inet_addr failed for address '\xef\xbb " + M + b"'.\n" + line_error(1).encode(),
              1),
]


class EndToEnd(unittest.TestCase):
    def run_case(self, c):
        listener = Listener()
        try:
            port = listener.port
            values = dict(
                port=port,
                port_plus_65536=port + 65536,
                port_negative=-(65536 - port),
                port_plus_2_32=port + 2**32,
                port_huge=port + 65536 * 10**20,
                port_zero_error=PLATFORM.port_zero_error,
                folder_output=PLATFORM.folder_output,
                other_script_password=PLATFORM.other_script_password,
                program=PLATFORM.name,
                version=release.version(),
            )
            values["usage"] = usage(PLATFORM.name)
            args = [a.format(**values) for a in c["args"]]
            with tempfile.TemporaryDirectory(dir=PLATFORM.scratch) as folder:
                for name, content in c["files"].items():
                    path = os.path.join(folder, name)
                    if name.endswith("/"):
                        os.mkdir(path)
                    else:
                        with open(path, "wb") as f:
                            f.write(content)
                started = time.monotonic()
                result = subprocess.run(PLATFORM.command + args, capture_output=True,
                                        timeout=60, cwd=folder, env=PLATFORM.env,
                                        preexec_fn=PLATFORM.preexec)
                elapsed = time.monotonic() - started
            received = listener.drain(len(c["sent"]))
        finally:
            listener.close()

        expected = c["output"]
        if isinstance(expected, str):
            expected = expected.format(**values).encode(PLATFORM.narrow, "replace")
        # All three at once, with what arrived and when it ended: a run that
        # went wrong shows how far it got.
        self.assertEqual((result.stdout, result.stderr, result.returncode),
                         (expected.replace(b"\n", PLATFORM.newline.encode()), b"", c["status"]),
                         f"{len(received)} of {len(c['sent'])} datagrams arrived; the run took "
                         f"{elapsed:.3f} s")
        self.assertEqual([data for _, data in received], c["sent"])
        # A pause follows every datagram, the last one included.
        self.assertGreaterEqual(elapsed, PAUSE * len(received))
        stamps = [stamp for stamp, _ in received]
        for earlier, later in zip(stamps, stamps[1:]):
            self.assertGreaterEqual(later - earlier, PAUSE - PAUSE_SLACK)

    def run_table(self, table):
        for c in table:
            with self.subTest(c["name"]):
                self.run_case(c)

    def test_dispatch(self):
        self.run_table(DISPATCH)

    def test_single_target(self):
        self.run_table(SINGLE)

    def test_list(self):
        self.run_table(LIST)

    def test_port_conversion(self):
        self.run_table(PORTS)

    def test_target_file(self):
        self.run_table(FILES)

    def test_windows_arguments_and_files(self):
        self.run_table(ENCODINGS)

    def test_file_served_as_it_arrives(self):
        """A line of a file that comes through a pipe is served once its line
        feed has come, marked or not: the writer waits for the line's
        datagrams before it writes the next line."""
        if isinstance(PLATFORM, Wine):
            self.skipTest("a FIFO is POSIX's")
        forms = (("plain", b"", "utf-8"), ("UTF-8 with a mark", codecs.BOM_UTF8, "utf-8"),
                 ("UTF-16LE with a mark", codecs.BOM_UTF16_LE, "utf-16-le"),
                 ("UTF-32BE with a mark", codecs.BOM_UTF32_BE, "utf-32-be"))
        for name, mark, encoding in forms:
            with self.subTest(name):
                listener = Listener()
                try:
                    with tempfile.TemporaryDirectory(dir=PLATFORM.scratch) as folder:
                        fifo = os.path.join(folder, "targets")
                        os.mkfifo(fifo)
                        process = subprocess.Popen(
                            PLATFORM.command + [str(listener.port), "@targets"], cwd=folder,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=PLATFORM.env,
                            preexec_fn=PLATFORM.preexec)
                        try:
                            writer = self.open_writer(fifo, process)
                            with os.fdopen(writer, "wb", buffering=0) as f:
                                f.write(mark + f"127.0.0.1 {MAC}\n".encode(encoding))
                                first = listener.drain(3, wait=20)
                                f.write(f"127.1 {MAC2}\n".encode(encoding))
                            stdout, stderr = process.communicate(timeout=60)
                        finally:
                            process.kill()
                            process.wait()
                    rest = listener.drain(3)
                finally:
                    listener.close()
                self.assertEqual([data for _, data in first], thrice(packet(MAC_BYTES)))
                self.assertEqual([data for _, data in rest], thrice(packet(MAC2_BYTES)))
                self.assertEqual((stdout, stderr, process.returncode), (b"", b"", 0))

    def open_writer(self, fifo, process):
        """The FIFO's writing end, once the program has opened it to read."""
        deadline = time.monotonic() + 60
        while True:
            try:
                writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                os.set_blocking(writer, True)
                return writer
            except OSError as error:
                if error.errno != errno.ENXIO or process.poll() is not None:
                    raise
                self.assertLess(time.monotonic(), deadline, "the program never opened the FIFO")
                time.sleep(0.01)


if __name__ == "__main__":
    make = Linux
    if len(sys.argv) == 3 and sys.argv[1] == "--wine":
        make = Wine
        if shutil.which("wine") is None:
            skip("wine is not installed")
        del sys.argv[1]
    elif len(sys.argv) == 4 and sys.argv[1] == "--wrap":
        wrapper = sys.argv[2].split()
        if shutil.which(wrapper[0]) is None:
            skip(f"{wrapper[0]} is not installed")
        make = lambda program: Linux(program, wrapper)  # noqa: E731
        del sys.argv[1:3]
    elif len(sys.argv) > 2 and sys.argv[1] in ("--empty-root", "--root"):
        if os.geteuid() != 0:
            skip("only root may change root")
        if sys.argv[1] == "--root" and len(sys.argv) == 4:
            root = os.path.abspath(sys.argv[2])
            make = lambda program: Chroot(root, program)  # noqa: E731
            del sys.argv[1:3]
        elif len(sys.argv) == 3:
            root = tempfile.mkdtemp()
            atexit.register(shutil.rmtree, root)
            shutil.copy(sys.argv[2], os.path.join(root, "zorwol"))
            sys.argv[2] = "/zorwol"
            make = lambda program: Chroot(root, program)  # noqa: E731
            del sys.argv[1]
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    PLATFORM = make(os.path.abspath(sys.argv.pop(1)))
    unittest.main(verbosity=2)
