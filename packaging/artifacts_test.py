#!/usr/bin/env python3
"""Holds packaging/artifacts.tsv, the one table of what a release holds, to
what reads it: each row's build is a preset, each format a folder here
(formats.py), and packaging/README.md's table of which file fits which machine,
and the oldest Linux of each, is the table's, row for row. The package test
holds each row's oldest Linux to its program's ELF ABI note.

Usage: artifacts_test.py [CMAKE]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

import artifacts
import formats
from artifacts import HERE, rows

CMAKE = "cmake"


class Artifacts(unittest.TestCase):
    def test_rows_name_presets_and_formats(self):
        with open(os.path.join(HERE, "..", "CMakePresets.json")) as f:
            presets = {p["name"] for p in json.load(f)["configurePresets"]
                       if not p.get("hidden")}
        files = set()
        for row in rows():
            self.assertRegex(row.oldest_linux, r"^(\d+\.\d+|-)$", row)
            self.assertIn(row.build, presets, row)
            self.assertIn(row.format, formats.names(), row)
            self.assertIn("VERSION", row.file, row)
            self.assertNotIn(row.file, files, "a file of two rows")
            files.add(row.file)

    def test_the_command_answers_what_the_module_does(self):
        def ask(*words):
            return subprocess.run([sys.executable, os.path.join(HERE, "artifacts.py"), *words],
                                  capture_output=True, text=True, check=True).stdout.splitlines()
        self.assertEqual(ask("version"), [artifacts.version()])
        self.assertEqual(ask("revision"), [artifacts.revision()])
        self.assertEqual(ask("rows"), [f"{row.build}\t{row.format}\t{artifacts.file_name(row)}"
                                       for row in rows()])
        self.assertEqual(ask("files", "--build", "release", "--format", "deb"),
                         [f"zorwol_{artifacts.version()}-{artifacts.revision()}_amd64.deb"])
        self.assertEqual(ask("builds"), list(dict.fromkeys(row.build for row in rows())))

    def test_a_file_of_any_release_is_known_by_its_row(self):
        cases = [("zorwol_2.0.1-3_armhf.deb", ("arm", "deb")),
                 ("zorwol-10.2-1.aarch64.rpm", ("arm64", "rpm")),
                 ("zorwol-2.0-windows-x86_64.msi", ("windows", "msi")),
                 ("zorwol_2.0-1_amd64.deb.cdx.json", None),
                 ("zorwol_-1_amd64.deb", None),
                 ("zorwol_2.0-x_amd64.deb", None)]
        for name, expected in cases:
            row = artifacts.row_of(name)
            self.assertEqual(row and (row.build, row.format), expected, name)

    def test_blank_and_comment_lines_are_no_rows(self):
        """In Python and in CMake alike, read off the same table."""
        row = "release\tdeb\tzorwol_VERSION-REVISION_amd64.deb\tholds\t3.2\tfits\n"
        source = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, source)
        table = os.path.join(source, "packaging", "artifacts.tsv")
        os.mkdir(os.path.dirname(table))
        with open(table, "w", encoding="utf-8") as f:
            f.write("# a comment\n\n  \t\n  # an indented comment\n" + row + "\n")
        with mock.patch.object(artifacts, "TABLE", table):
            self.assertEqual([r.file for r in rows()], ["zorwol_VERSION-REVISION_amd64.deb"])
        script = os.path.join(source, "read.cmake")
        with open(script, "w", encoding="utf-8") as f:
            f.write(f"set(PROJECT_SOURCE_DIR {source})\nset(PROJECT_VERSION 9.9)\n"
                    "set(ZORWOL_PACKAGE_REVISION 7)\n"
                    f"include({os.path.join(HERE, 'artifacts.cmake')})\n"
                    "zorwol_artifacts(release)\n"
                    'message("${zorwol_artifact_formats}|${zorwol_artifact_files}")\n')
        read = subprocess.run([CMAKE, "-P", script], capture_output=True, text=True)
        self.assertEqual((read.returncode, read.stderr), (0, "deb|zorwol_9.9-7_amd64.deb\n"))
        with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as table:
            table.write("release\tdeb\tfile\n")
        self.addCleanup(os.remove, table.name)
        with mock.patch.object(artifacts, "TABLE", table.name):
            self.assertRaises(ValueError, rows)

    def test_readme_table_is_the_rows(self):
        with open(os.path.join(HERE, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        table = readme.split("| machine | oldest Linux | artifact |\n| --- | --- | --- |\n",
                             1)[1].split("\n\n", 1)[0]
        found = [re.fullmatch(r"\| (.+) \| (.+) \| `(.+)` \|", line).groups()
                 for line in table.splitlines()]
        self.assertEqual(found, [(row.fits, row.oldest_linux, row.file) for row in rows()])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        CMAKE = sys.argv.pop(1)
    unittest.main(verbosity=2)
