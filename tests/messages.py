"""The program's messages, read from its sources: the one list against which
the manual page's DIAGNOSTICS and the Windows README.txt are checked."""

import glob
import os
import re

SOURCE = os.path.join(os.path.dirname(__file__), "..")


def formats():
    """The format of every message that cli/ and wake/ can print, the usage
    text aside, without its line end."""
    found = []
    for path in sorted(glob.glob(os.path.join(SOURCE, "cli", "*.cc")) +
                       glob.glob(os.path.join(SOURCE, "wake", "*.cc"))):
        if path.endswith("_test.cc"):
            continue
        with open(path, encoding="utf-8") as f:
            found += re.findall(r'printf\(\s*"((?:[^"\\]|\\.)*)"', f.read())
    return [f.replace("\\n", "") for f in found if not f.startswith(("Usage: ", "   "))]


def line_pattern(message):
    """A whole line that shows the message, with a word or <...> for each value."""
    value = re.sub(r"%(?:lld|[sid])", r"(<[^<>]+>|\\S+)", re.escape(message))
    return re.compile(r"^\s*" + value + r"\s*$", re.MULTILINE)
