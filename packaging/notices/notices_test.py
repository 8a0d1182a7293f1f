#!/usr/bin/env python3
"""Checks notices.py, which writes the third-party notices of a
static link. Against fixed link maps kept here (fixtures/, cut from real
links of zorwol.exe and of the fully static Linux program) and short copyright
files of the same form as the toolchain's, it must write the sections below,
word for word. With NOTICES, the notices a build made: every paragraph is
quoted from the copyright file its section names, or from a licence text
that file names, and the notices that the toolchain's licences ask for are
there when their parts are listed.

Usage: notices_test.py [NOTICES]
"""

import os
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import notices  # noqa: E402

NOTICES = None
FIXTURES = os.path.join(HERE, "fixtures")

# Who owns what the fixture maps link, by the path the linker names.
MINGW_GCC = "/usr/lib/gcc/x86_64-w64-mingw32/12-win32/"
MINGW_LIB = "/usr/x86_64-w64-mingw32/lib/"
LINUX_GCC = "/usr/lib/gcc/x86_64-linux-gnu/12/"
LINUX_LIB = "/usr/lib/x86_64-linux-gnu/"
OWNERS = {
    MINGW_GCC + "libstdc++.a": "g++-mingw-w64-x86-64-win32",
    MINGW_GCC + "libgcc.a": "gcc-mingw-w64-x86-64-win32",
    MINGW_GCC + "libssp.a": "gcc-mingw-w64-x86-64-win32",
    MINGW_GCC + "crtbegin.o": "gcc-mingw-w64-x86-64-win32",
    MINGW_LIB + "libmingwex.a": "mingw-w64-x86-64-dev",
    MINGW_LIB + "libmingw32.a": "mingw-w64-x86-64-dev",
    MINGW_LIB + "libws2_32.a": "mingw-w64-x86-64-dev",
    MINGW_LIB + "crt2u.o": "mingw-w64-x86-64-dev",
    LINUX_GCC + "libstdc++.a": "libstdc++-12-dev",
    LINUX_GCC + "libgcc_eh.a": "libgcc-12-dev",
    LINUX_GCC + "crtbeginS.o": "libgcc-12-dev",
    LINUX_LIB + "libc.a": "libc6-dev",
    LINUX_LIB + "rcrt1.o": "libc6-dev",
    LINUX_LIB + "crti.o": "libc6-dev",
}
COPYRIGHTS = {"mingw-w64-x86-64-dev": "mingw-w64-x86-64-dev", "libc6-dev": "glibc"}


def fixture(name):
    with open(os.path.join(FIXTURES, name), encoding="utf-8") as f:
        return f.read()


GCC_NOTICES = """The following runtime libraries are licensed under the terms of the
GNU General Public License (v3 or later) with version 3.1 of the GCC
Runtime Library Exception (included in this file):

 - libgcc (libgcc/, gcc/libgcc2.[ch], gcc/unwind*, gcc/gthr*,
   gcc/coretypes.h, gcc/crtstuff.c, gcc/defaults.h, gcc/dwarf2.h,
   gcc/emults.c, gcc/gbl-ctors.h, gcc/gcov-io.h, gcc/libgcov.c,
   gcc/tsystem.h, gcc/typeclass.h).
 - libstdc++-v3
 - libssp

GCC RUNTIME LIBRARY EXCEPTION

Version 3.1, 31 March 2009

When you use GCC to compile a program, GCC may combine portions of certain
GCC header files and runtime libraries with the compiled program, in short.

The availability of this Exception does not imply any general presumption
that third-party software is unaffected by the copyleft requirements of
the license of GCC."""

PREAMBLE = """{0}: third-party notices

{0} is linked statically with parts of the toolchain it was built
with. Each part is listed below with its Debian package, the source package
that it is built from, and the notices that the package's copyright file
gives for it, quoted as they stand. The exact source of each part is that
source package at that version, in Debian's archive.
"""
RULE = "=" * 72

WINDOWS = PREAMBLE.format("zorwol.exe") + f"""
{RULE}
g++-mingw-w64-x86-64-win32 1 (source package gcc-mingw-w64 2), from /usr/share/doc/g++-mingw-w64-x86-64-win32/copyright

Linked in:
  libstdc++.a(del_ops.o)
  libstdc++.a(eh_alloc.o)

{GCC_NOTICES}

{RULE}
gcc-mingw-w64-x86-64-win32 1 (source package gcc-mingw-w64 2), from /usr/share/doc/gcc-mingw-w64-x86-64-win32/copyright

Linked in:
  libssp.a(ssp.o)
  libgcc.a(_chkstk_ms.o)
  crtbegin.o

The notices of g++-mingw-w64-x86-64-win32, above, apply.

{RULE}
mingw-w64-x86-64-dev 1 (source package mingw-w64 2), from /usr/share/doc/mingw-w64-x86-64-dev/copyright

Linked in:
  libws2_32.a(libws2_32s00193.o)
  libmingw32.a(lib64_libmingw32_a-mingw_helpers.o)
  libmingwex.a(lib64_libmingwex_a-dmisc.o)
  libmingwex.a(lib64_libmingwex_a-gdtoa.o)
  crt2u.o

Files: *
Copyright: 2009-2022 the mingw-w64 project
License: ZPL-2.1

Files: mingw-w64-crt/gdtoa/*
Copyright: 1998-2001 Lucent Technologies
License: gdtoa

Files: mingw-w64-crt/crt/mingw_helpers.c
Copyright: 2012 a named contributor
License: public-domain
 This file has no copyright assigned and is placed in the Public Domain.

License: ZPL-2.1
 Zope Public License (ZPL) Version 2.1, in short for the fixture.

License: gdtoa
 Permission to use, copy, modify, and distribute this software, in short.
"""

LINUX = PREAMBLE.format("zorwol") + f"""
zorwol's own source is under the MIT licence, so the program can be
relinked with a changed C library, as the GNU Lesser General Public
License asks of a static link.

{RULE}
libc6-dev 1 (source package glibc 2), from /usr/share/doc/libc6-dev/copyright

Linked in:
  libc.a(libc-start.o)
  libc.a(sendto.o)
  libc.a(printf_chk.o)
  rcrt1.o
  crti.o

This is the Debian prepackaged version of the GNU C Library, in short.

* Most of the GNU C library is under the following copyright:

    The GNU C Library is free software under the GNU Lesser General
    Public License, version 2.1 or later.

  On Debian systems, the complete text of the GNU Library
  General Public License can be found in `/usr/share/common-licenses/LGPL-2.1'.

* All code incorporated from 4.4 BSD is distributed under the following
  license:

    Redistribution and use in source and binary forms, in short.

                  GNU LESSER GENERAL PUBLIC LICENSE
                       Version 2.1, February 1999

 The whole licence, in short for the fixture.

{RULE}
libgcc-12-dev 1 (source package gcc-12 2), from /usr/share/doc/libgcc-12-dev/copyright

Linked in:
  libgcc_eh.a(unwind-dw2.o)
  crtbeginS.o

{GCC_NOTICES}

{RULE}
libstdc++-12-dev 1 (source package gcc-12 2), from /usr/share/doc/libstdc++-12-dev/copyright

Linked in:
  libstdc++.a(eh_alloc.o)

The notices of libgcc-12-dev, above, apply.
"""


class Fixtures(unittest.TestCase):
    """notices.py against the fixed maps, with the system's lookups replaced."""

    def setUp(self):
        saved = (notices.packages_of, notices.read_copyright, notices.common_licence,
                 notices.describe)
        self.addCleanup(lambda: (setattr(notices, "packages_of", saved[0]),
                                 setattr(notices, "read_copyright", saved[1]),
                                 setattr(notices, "common_licence", saved[2]),
                                 setattr(notices, "describe", saved[3])))
        notices.packages_of = lambda paths: {path: OWNERS[path] for path in paths}
        notices.read_copyright = lambda package: fixture(
            "copyright/" + COPYRIGHTS.get(package, "gcc"))
        notices.common_licence = lambda name: fixture("common-licenses/" + name)
        sources = {"libc6-dev": "glibc", "mingw-w64-x86-64-dev": "mingw-w64",
                   "libgcc-12-dev": "gcc-12", "libstdc++-12-dev": "gcc-12"}
        notices.describe = lambda package: (
            f"{package} 1 (source package {sources.get(package, 'gcc-mingw-w64')} 2)")

    def test_windows_map(self):
        self.assertEqual(notices.notices("zorwol.exe", fixture("zorwol.exe.map")), WINDOWS)

    def test_linux_map(self):
        self.assertEqual(notices.notices("zorwol", fixture("zorwol.map")), LINUX)

    def test_the_manifest_names_each_package_and_its_files(self):
        saved = notices.debian_package
        self.addCleanup(setattr, notices, "debian_package", saved)
        notices.debian_package = lambda package: dict(
            package=package, version="1", architecture="amd64", source="src-" + package,
            source_version="2")
        manifest = notices.manifest(fixture("zorwol.map"))
        self.assertEqual([part["package"] for part in manifest],
                         sorted({OWNERS[path] for part in manifest for path, _ in part["inputs"]}))
        by_package = {part["package"]: part for part in manifest}
        self.assertEqual(by_package["libc6-dev"]["source"], "src-libc6-dev")
        # The same inputs, in the same order, as the notices name.
        inputs = [tuple(pair) for part in manifest for pair in part["inputs"]]
        self.assertEqual(sorted(inputs, key=str),
                         sorted(notices.linked_inputs(fixture("zorwol.map")), key=str))

    def test_a_part_without_a_rule_fails(self):
        owners = notices.packages_of
        notices.packages_of = lambda paths: dict(owners(paths), **{
            LINUX_LIB + "crti.o": "libsomething-dev"})
        with self.assertRaisesRegex(LookupError, "libsomething-dev"):
            notices.notices("zorwol", fixture("zorwol.map"))


def sections():
    """Each package's section of NOTICES: (copyright file, names linked in, notices)."""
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
        found.append((source, [line.strip() for line in names.splitlines()], body))
    return found


@unittest.skipIf(len(sys.argv) < 2, "no notices of a build given")
class BuildNotices(unittest.TestCase):
    def test_notices_are_quoted_from_the_copyright_files(self):
        found = sections()
        self.assertTrue(found)
        for source, _, body in found:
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
        names = [name for _, listed, _ in sections() for name in listed]
        with open(NOTICES, encoding="utf-8") as f:
            text = f.read()
        owed = [
            # mingw-w64's runtime and start-up code: ZPL 2.1.
            (("libmingw", "crt2"), "ZPL"),
            # gdtoa, behind printf's numbers.
            (("libmingwex.a(lib64_libmingwex_a-gdtoa.o)",), "Lucent Technologies"),
            (("libwinpthread",), "Lockless Inc."),
            (("libstdc++.a(",), "GCC RUNTIME LIBRARY EXCEPTION"),
            # glibc, and the source that the LGPL asks to be offered.
            (("libc.a(",), "GNU LESSER GENERAL PUBLIC LICENSE"),
            (("libc.a(",), "(source package "),
        ]
        for prefixes, notice in owed:
            if any(name.startswith(prefixes) for name in names):
                with self.subTest(notice):
                    self.assertIn(notice, text, "linked in, but not in the notices")


if __name__ == "__main__":
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    if len(sys.argv) == 2:
        NOTICES = sys.argv[1]
    unittest.main(verbosity=2, argv=sys.argv[:1])
