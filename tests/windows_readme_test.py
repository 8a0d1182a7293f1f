#!/usr/bin/env python3
"""Checks the README.txt of the Windows zip against the program: its usage
lines are the usage text that zorwol.exe prints, every message that the
program's sources can print is in it, with <...> for what varies, and a
message that its prose quotes is one of them.

Usage: windows_readme_test.py README_TXT EXE
"""

import re
import subprocess
import sys
import unittest

import messages
import wine

README = EXE = None


def readme():
    with open(README, encoding="ascii", newline="") as f:
        return f.read().replace("\r\n", "\n")


class WindowsReadme(unittest.TestCase):
    def test_usage_lines_are_the_programs(self):
        usage = subprocess.run(wine.COMMAND + [EXE], capture_output=True, text=True)
        self.assertEqual(usage.returncode, 1)
        printed = [re.sub(r"^Usage: \S+", "Usage: zorwol", line)
                   for line in usage.stdout.splitlines()]
        lines = readme().splitlines()
        start = lines.index("  " + printed[0])
        self.assertEqual([line[2:] for line in lines[start:start + len(printed)]], printed)

    def test_every_message_is_explained(self):
        text = readme()
        formats = messages.formats()
        self.assertGreater(len(formats), 10)
        for message in formats:
            with self.subTest(message):
                # What varies is <...> in the readme, or a value: the version.
                self.assertRegex(text, messages.line_pattern(message))

    def test_quoted_messages_are_the_programs(self):
        # A message quoted in the prose, with its value: "unable to open file 'x'".
        quoted = [q for q in re.findall(r'"([^"\n]+)"', readme()) if "'" in q]
        self.assertGreater(len(quoted), 0)
        patterns = [messages.line_pattern(m) for m in messages.formats()]
        for text in quoted:
            with self.subTest(text):
                self.assertTrue(any(p.fullmatch(text) for p in patterns), text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    README, EXE = sys.argv[1:]
    del sys.argv[1:]
    unittest.main(verbosity=2)
