#!/usr/bin/env python3
"""Reads a fully static zorwol for what hardening-check cannot judge in a
program without dynamic symbols: that it loads nothing (no interpreter, no
library needed), that it is position-independent where the C library allows
it, and that the hardening flags reached it (read-only relocations bound at
once, a stack that cannot be executed, fortified functions, and the stack
protector in zorwol's own code).

Usage: static_test.py PROGRAM READELF NM STATIC_PIE ARCHIVE...

PROGRAM is the unstripped program of the build, STATIC_PIE whether it was
linked with -static-pie, and the archives zorwol's own code.
"""

import re
import subprocess
import sys
import unittest

PROGRAM = READELF = NM = None
STATIC_PIE = False
ARCHIVES = []


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True).stdout


class Static(unittest.TestCase):
    def test_loads_nothing(self):
        headers = run(READELF, "-lW", PROGRAM)
        self.assertNotIn("INTERP", headers)
        self.assertNotIn("(NEEDED)", run(READELF, "-dW", PROGRAM))

    def test_position_independent_where_it_can_be(self):
        kind = re.search(r"Type:\s+(\w+)", run(READELF, "-hW", PROGRAM))[1]
        self.assertEqual(kind, "DYN" if STATIC_PIE else "EXEC")

    def test_relocations_read_only_and_bound_at_once(self):
        self.assertRegex(run(READELF, "-lW", PROGRAM), r"\bGNU_RELRO\b")
        if STATIC_PIE:
            self.assertRegex(run(READELF, "-dW", PROGRAM), r"\(FLAGS\)\s+BIND_NOW")

    def test_stack_not_executable(self):
        stack = re.search(r"GNU_STACK(\s+\S+){5}\s+(\S+)", run(READELF, "-lW", PROGRAM))
        self.assertIsNotNone(stack)
        self.assertNotIn("E", stack[2])

    def test_fortified_functions(self):
        symbols = run(NM, PROGRAM).split()
        self.assertTrue(any(re.fullmatch(r"__\w+_chk", s) for s in symbols))
        # Called from our own code, not only linked in with the runtime.
        calls = [line for archive in ARCHIVES for line in run(NM, archive).splitlines()
                 if re.search(r"\bU __\w+_chk$", line)]
        self.assertTrue(calls)

    def test_stack_protector_in_own_code(self):
        calls = [line for archive in ARCHIVES for line in run(NM, archive).splitlines()
                 if re.search(r"\bU __stack_chk_fail\b", line)]
        self.assertTrue(calls)


if __name__ == "__main__":
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    PROGRAM, READELF, NM, static_pie, *ARCHIVES = sys.argv[1:]
    STATIC_PIE = static_pie.upper() in ("1", "ON", "TRUE", "YES")
    del sys.argv[1:]
    unittest.main(verbosity=2)
