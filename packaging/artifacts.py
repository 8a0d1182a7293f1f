#!/usr/bin/env python3
"""The one reader, outside CMake, of the release's facts: the version, the
package revision and the release date, which CMakeLists.txt sets, and the
table of the release's artifacts, packaging/artifacts.tsv. Python imports
it; the shell scripts run it.

Usage: artifacts.py version | revision | builds
       artifacts.py files|rows [--build BUILD] [--format FORMAT]
       artifacts.py news-section VERSION ENTRY

`builds` prints each build of the table once, in the table's order; `files`
the file names of the rows, VERSION and REVISION filled in; `rows` the same
rows as BUILD, FORMAT and FILE, tab-separated. A line of the table that is
blank or begins with '#', after any white space, is no row, here as in
artifacts.cmake. `news-section` puts a section for VERSION, of the release
date and holding ENTRY, at the top of NEWS, in the form that facts.cmake
reads (CI's next release).
"""

import argparse
import collections
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "artifacts.tsv")

Row = collections.namedtuple("Row", "build format file holds oldest_linux fits")


def _project_setting(pattern, what):
    with open(os.path.join(HERE, "..", "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(pattern, f.read(), re.MULTILINE)
    if found is None:
        raise ValueError(f"CMakeLists.txt sets no {what}")
    return found[1]


def version():
    return _project_setting(r"^project\(zorwol VERSION ([0-9.]+)", "version")


def revision():
    """The package revision of the .deb and the RPM, as their names write it."""
    return _project_setting(r"^set\(ZORWOL_PACKAGE_REVISION ([0-9]+)\)", "package revision")


def release_date():
    return _project_setting(r"^set\(ZORWOL_RELEASE_DATE ([0-9-]+)\)", "release date")


def add_news_section(version, entry):
    heading = f"zorwol {version}, {release_date()}"
    path = os.path.join(HERE, "..", "NEWS")
    with open(path, encoding="utf-8") as f:
        title, sections = f.read().split("\n\n", 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"{title}\n\n{heading}\n{'-' * len(heading)}\n\n{entry}\n\n{sections}")


def is_row(line):
    return re.match(r"[ \t]*(#|$)", line) is None


def rows():
    """Every row, its file name as the table writes it (VERSION in it)."""
    found = []
    with open(TABLE, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not is_row(line):
                continue
            columns = line.split("\t")
            if len(columns) != len(Row._fields) or not all(columns):
                raise ValueError(f"artifacts.tsv, line {number}: not {len(Row._fields)} columns")
            found.append(Row(*columns))
    return found


def file_name(row):
    """The row's file name for this version and revision."""
    return row.file.replace("VERSION", version()).replace("REVISION", revision())


def row_of(name):
    """The row that a file of any release is made by, whatever its version
    and revision; None for a file that no row makes."""
    for row in rows():
        pattern = re.escape(row.file).replace("VERSION", r"[0-9][0-9.]*")
        if re.fullmatch(pattern.replace("REVISION", "[0-9]+"), name):
            return row
    return None


def select(build=None, kind=None):
    return [row for row in rows()
            if build in (None, row.build) and kind in (None, row.format)]


def main(arguments):
    parser = argparse.ArgumentParser(description="The release's facts.")
    parser.add_argument("what", choices=("version", "revision", "builds", "files", "rows",
                                         "news-section"))
    parser.add_argument("section", nargs="*")
    parser.add_argument("--build")
    parser.add_argument("--format")
    options = parser.parse_args(arguments)
    if len(options.section) != (2 if options.what == "news-section" else 0):
        parser.error("news-section takes VERSION and ENTRY, and no other takes any")
    if options.what == "news-section":
        add_news_section(*options.section)
    elif options.what == "version":
        print(version())
    elif options.what == "revision":
        print(revision())
    elif options.what == "builds":
        print("\n".join(dict.fromkeys(row.build for row in select(options.build, options.format))))
    else:
        chosen = select(options.build, options.format)
        if not chosen:
            sys.exit(f"artifacts.py: no row of build {options.build} and format {options.format}")
        for row in chosen:
            if options.what == "files":
                print(file_name(row))
            else:
                print(f"{row.build}\t{row.format}\t{file_name(row)}")


if __name__ == "__main__":
    main(sys.argv[1:])
