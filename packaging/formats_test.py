#!/usr/bin/env python3
"""Holds every format folder to the contract that formats.py states, and
the rest of the tree to leaving a format's business to its folder and the
table: no other file installs a format's own component or names the file
of a row, but the documents that a test holds to the table.

Usage: formats_test.py
"""

import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import artifacts  # noqa: E402
import formats  # noqa: E402

SOURCE = os.path.dirname(HERE)
# Components that every build's install rules give, in packaging.cmake.
SHARED = os.path.join(HERE, "packaging.cmake")
# Documents that name a row's file, which artifacts_test.py holds to the table.
HELD = {os.path.join(HERE, "README.md")}


def source_files():
    """Every file of the source tree, as a checkout or a copy of it holds it,
    but its history, its release and any build folder in it (a
    distribution's build puts its own beside the sources)."""
    for top, folders, files in os.walk(SOURCE):
        folders[:] = [name for name in folders
                      if not (top == SOURCE and name in (".git", "build", "dist"))
                      and name != "node_modules"
                      and not os.path.exists(os.path.join(top, name, "CMakeCache.txt"))]
        for name in files:
            yield os.path.join(top, name)


def text_of(path):
    if not os.path.isfile(path):
        return ""
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except UnicodeDecodeError:
        return ""


class Formats(unittest.TestCase):
    maxDiff = None

    def test_every_format_of_the_table_has_a_folder(self):
        for row in artifacts.rows():
            self.assertIn(row.format, formats.names(), row)

    def test_every_folder_supplies_the_contract(self):
        for name in formats.names():
            with self.subTest(name):
                module = formats.load(name)
                self.assertTrue(module.COMPONENTS)
                self.assertTrue(all(isinstance(c, str) for c in module.COMPONENTS))
                for function in ("prefix", "program", "make", "check"):
                    self.assertTrue(callable(getattr(module, function, None)), function)
                self.assertIn(getattr(module, "AUTHENTICODE", False), (True, False))
                for row in artifacts.select(kind=name):
                    self.assertIsInstance(module.prefix(artifacts.file_name(row)), str)
                self.assertTrue(module.__doc__, "a docstring that says what the format is")
                lint = os.path.join(HERE, name, "lint")
                if os.path.exists(lint):
                    self.assertTrue(os.access(lint, os.X_OK) or text_of(lint).startswith("#!"))

    def test_each_component_is_installed_in_one_place(self):
        installers = {}
        for path in source_files():
            if path.endswith(".cmake") or os.path.basename(path) == "CMakeLists.txt":
                for component in re.findall(r"\bCOMPONENT\s+(\w+)", text_of(path)):
                    installers.setdefault(component, set()).add(path)
        for name in formats.names():
            module = formats.load(name)
            for component in module.COMPONENTS:
                with self.subTest(format=name, component=component):
                    places = installers.get(component, set())
                    self.assertEqual(len(places), 1, f"{component} is installed in {places}")
                    [place] = places
                    # Its own folder, another format's that it shares, or the
                    # rules that every build has.
                    owner = os.path.basename(os.path.dirname(place))
                    self.assertTrue(place == SHARED or owner in formats.names(), place)
                    if place != SHARED and owner != name:
                        self.assertIn(component, formats.load(owner).COMPONENTS)

    def test_no_other_file_names_a_row(self):
        # A row's file of any version and revision, however they are spelt.
        any_release = [re.compile(re.escape(row.file.replace("VERSION-REVISION", "\0"))
                                  .replace("VERSION", "\0").replace("\0", r"[^\s/]+"))
                       for row in artifacts.rows()]
        # The table, its reader's test, and the documents held to it.
        allowed = {artifacts.TABLE, os.path.join(HERE, "artifacts_test.py"), *HELD}
        found = []
        for path in source_files():
            if path in allowed or os.path.relpath(path, HERE).split(os.sep)[0] in formats.names():
                continue
            text = text_of(path)
            found += [f"{os.path.relpath(path, SOURCE)}: {match[0]}"
                      for pattern in any_release for match in pattern.finditer(text)]
        self.assertEqual(found, [])

    def test_loading_refuses_what_is_no_format(self):
        self.assertRaises(LookupError, formats.load, "sbom")
        self.assertRaises(LookupError, formats.load, "no-such-format")

    def test_fill_refuses_a_name_it_lacks(self):
        self.assertEqual(formats.fill("a @X@ b @X@", {"X": 1}), "a 1 b 1")
        self.assertRaises(KeyError, formats.fill, "@Y@", {"X": 1})

    def test_is_program(self):
        self.assertTrue(formats.is_program("/bin/sh"))
        self.assertFalse(formats.is_program(os.path.join(HERE, "formats.py")))
        # A text that begins like a Windows program is none.
        with tempfile.NamedTemporaryFile() as f:
            f.write(b"MZ" + b" " * 100)
            f.flush()
            self.assertFalse(formats.is_program(f.name))


if __name__ == "__main__":
    unittest.main(verbosity=2)
