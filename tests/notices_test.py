#!/usr/bin/env python3
"""Checks the third-party notices of a static link (THIRD-PARTY-NOTICES.txt
of zorwol.exe, THIRD-PARTY-NOTICES of the fully static Linux program) against
its link map: every archive member and object file from outside the build
that the map shows linked in is named in it, under notices quoted word for
word from its package's copyright file or from a licence text that the file
names; and the notices that the toolchain's licences ask for are there when
their parts are linked.

Usage: notices_test.py MAP NOTICES
"""

import os
import re
import sys
import unittest

MAP = NOTICES = None


def linked():
    """(file name, member) of each third-party input of the link."""
    with open(MAP, encoding="utf-8") as f:
        text = f.read()
    inputs = set()
    members = text.split("\nDiscarded input sections", 1)[0]
    for match in re.finditer(r"^(/\S+\.a)\(([^)]+)\)", members, re.MULTILINE):
        inputs.add((os.path.basename(match[1]), match[2]))
    for match in re.finditer(r"^LOAD (/\S+\.o)$", text, re.MULTILINE):
        inputs.add((os.path.basename(match[1]), None))
    return inputs


def sections():
    """Each package's section: (copyright file, names linked in, notices)."""
    with open(NOTICES, encoding="utf-8", newline="") as f:
        text = f.read()
    # Windows' notices are read on Windows.
    if NOTICES.endswith(".txt"):
        assert "\n" not in text.replace("\r\n", ""), "a bare LF"
    found = []
    for part in text.replace("\r\n", "\n").split("=" * 72 + "\n")[1:]:
        heading, rest = part.split("\n\nLinked in:\n", 1)
        names, body = rest.split("\n\n", 1)
        source = heading.split(", from ", 1)[1]
        found.append((source, {line.strip() for line in names.splitlines()}, body))
    return found


class Notices(unittest.TestCase):
    def test_every_linked_part_has_its_notices(self):
        named = set().union(*(names for _, names, _ in sections()))
        inputs = linked()
        self.assertTrue(inputs)
        for name, member in sorted(inputs, key=str):
            with self.subTest(f"{name}({member})" if member else name):
                self.assertTrue((f"{name}({member})" if member else name) in named,
                                "linked in, but named in no section of the notices")

    def test_notices_are_quoted_from_the_copyright_files(self):
        for source, _, body in sections():
            with open(source, encoding="utf-8") as f:
                original = f.read()
            if body.startswith("The notices of "):
                continue
            for licence in re.findall(r"/usr/share/common-licenses/[\w.+-]+\b", original):
                with open(licence, encoding="utf-8") as f:
                    original += "\n\n" + f.read()
            for paragraph in body.split("\n\n"):
                with self.subTest(source=source, paragraph=paragraph[:40]):
                    self.assertTrue(paragraph in original, "not as the copyright file has it")

    def test_the_notices_that_the_licences_ask_for(self):
        inputs = linked()
        with open(NOTICES, encoding="utf-8") as f:
            text = f.read()
        owed = [
            # mingw-w64's runtime and start-up code: ZPL 2.1.
            (lambda: any(n.startswith("libmingw") or n == "crt2.o" for n, _ in inputs), "ZPL"),
            # gdtoa, behind printf's numbers.
            (lambda: any(m and m.endswith(("-gdtoa.o", "-dmisc.o")) for _, m in inputs),
             "Lucent Technologies"),
            (lambda: any(m and m.startswith("libwinpthread") for _, m in inputs),
             "Lockless Inc."),
            (lambda: any(n == "libstdc++.a" for n, _ in inputs),
             "GCC RUNTIME LIBRARY EXCEPTION"),
            # glibc, and the source that the LGPL asks to be offered.
            (lambda: any(n == "libc.a" for n, _ in inputs),
             "GNU LESSER GENERAL PUBLIC LICENSE"),
            (lambda: any(n == "libc.a" for n, _ in inputs), "(source package "),
        ]
        for linked_in, notice in owed:
            if linked_in():
                with self.subTest(notice):
                    self.assertTrue(notice in text, "linked in, but not in the notices")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    MAP, NOTICES = sys.argv[1:]
    del sys.argv[1:]
    unittest.main(verbosity=2)
