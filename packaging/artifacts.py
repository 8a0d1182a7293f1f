"""The one table of a release's artifacts, packaging/artifacts.tsv, as the
Python that checks a release reads it, and the version its file names take."""

import collections
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))

Row = collections.namedtuple("Row", "build format file holds oldest_linux fits")


def version():
    with open(os.path.join(HERE, "..", "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"^project\(zorwol VERSION ([0-9.]+)", f.read(), re.MULTILINE)[1]


def rows():
    """Every row, its file name as the table writes it (VERSION in it)."""
    with open(os.path.join(HERE, "artifacts.tsv"), encoding="utf-8") as f:
        return [Row(*line.rstrip("\n").split("\t")) for line in f
                if line.strip() and not line.startswith("#")]


def file_name(row):
    """The row's file name for this version."""
    return row.file.replace("VERSION", version())
