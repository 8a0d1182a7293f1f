#!/usr/bin/env python3
"""Configures zorwol in scratch folders with the flags that distributions
pass and reads the compile and link commands: the project's hardening adds
each flag once, never one that the caller's flags hold already in any form,
keeps the caller's _FORTIFY_SOURCE level, and adds nothing when
ZORWOL_HARDENING is off; ZORWOL_STATIC_RUNTIME decides the static runtime.

Usage: hardening_test.py SOURCE_DIR CXX_COMPILER
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

SOURCE = COMPILER = None

# Debian 12's dpkg-buildflags with hardening=+all, as dh passes them to CMake.
DEBIAN_CXXFLAGS = ("-g -O2 -ffile-prefix-map=/build=. -fstack-protector-strong "
                   "-fstack-clash-protection -Wformat -Werror=format-security "
                   "-fcf-protection -Wdate-time -D_FORTIFY_SOURCE=2")
DEBIAN_LDFLAGS = "-Wl,-z,relro -Wl,-z,now"
OURS = ["-fstack-protector-strong", "-fstack-clash-protection", "-Wformat",
        "-Werror=format-security", "-D_FORTIFY_SOURCE=2"]


def commands(cxxflags="", ldflags="", *options):
    """The compile command of main.cc and the link command of zorwol."""
    with tempfile.TemporaryDirectory() as build:
        subprocess.run(["cmake", "-S", SOURCE, "-B", build, "-G", "Unix Makefiles",
                        f"-DCMAKE_CXX_COMPILER={COMPILER}", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBUILD_TESTING=OFF", f"-DCMAKE_CXX_FLAGS={cxxflags}",
                        f"-DCMAKE_EXE_LINKER_FLAGS={ldflags}", *options],
                       check=True, capture_output=True)
        with open(os.path.join(build, "compile_commands.json")) as f:
            entries = json.load(f)
        compile_command = next(e["command"] for e in entries
                               if e["file"].endswith(os.path.join("cli", "main.cc")))
        with open(os.path.join(build, "CMakeFiles", "zorwol.dir", "link.txt")) as f:
            link_command = f.read()
    return shlex.split(compile_command), shlex.split(link_command)


class Hardening(unittest.TestCase):
    def test_each_flag_once_whoever_gives_it(self):
        for name, cxxflags, ldflags in (("no flags of the caller's", "-O2", ""),
                                        ("Debian's flags", DEBIAN_CXXFLAGS, DEBIAN_LDFLAGS)):
            with self.subTest(name):
                compile_words, link_words = commands(cxxflags, ldflags)
                for flag in OURS:
                    self.assertEqual(compile_words.count(flag), 1, flag)
                link = " ".join(link_words)
                self.assertEqual(link.count("relro"), 1)
                self.assertEqual(link.count("-z,now"), 1)

    def test_the_callers_fortify_level_stays(self):
        for cxxflags in ("-O2 -D_FORTIFY_SOURCE=3", "-O2 -Wp,-D_FORTIFY_SOURCE=3",
                         "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3"):
            with self.subTest(cxxflags):
                compile_words, _ = commands(cxxflags)
                fortify = [w for w in compile_words if "_FORTIFY_SOURCE" in w]
                self.assertEqual(fortify, cxxflags.split()[1:])

    def test_hardening_off_adds_nothing(self):
        compile_words, link_words = commands("-O2", "", "-DZORWOL_HARDENING=OFF")
        for flag in OURS:
            self.assertNotIn(flag, compile_words)
        self.assertNotIn("relro", " ".join(link_words))

    def test_static_runtime_is_a_choice(self):
        for value, static in (("ON", True), ("OFF", False)):
            with self.subTest(value):
                _, link_words = commands("-O2", "", f"-DZORWOL_STATIC_RUNTIME={value}")
                self.assertEqual("-static-libstdc++" in link_words, static)
                self.assertEqual("-static-libgcc" in link_words, static)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    SOURCE, COMPILER = sys.argv[1:]
    del sys.argv[1:]
    unittest.main(verbosity=2)
