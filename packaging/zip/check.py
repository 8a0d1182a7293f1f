"""The package test's check of the zip: its four files, texts with CR LF line
ends. Its zorwol.exe is left in BUILD/shipped for the tests of the program
as shipped."""

import os
import zipfile

from . import program


def check(test, zip_file, context):
    texts_names = ("README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt")
    with zipfile.ZipFile(zip_file) as archive:
        test.assertEqual(sorted(archive.namelist()), sorted(("zorwol.exe",) + texts_names))
        test.assertEqual(archive.read("zorwol.exe")[:2], b"MZ")
        texts = {name: archive.read(name) for name in texts_names}
    shipped = os.path.join(context.build, "shipped")
    os.makedirs(shipped, exist_ok=True)
    path, exe = program(zip_file)
    with open(os.path.join(shipped, path), "wb") as f:
        f.write(exe)
    for name, text in texts.items():
        test.assertTrue(text.endswith(b"\r\n"), name)
        test.assertEqual(text.count(b"\n"), text.count(b"\r\n"), f"{name}: a bare LF")
        test.assertEqual(text.count(b"\r"), text.count(b"\r\n"), f"{name}: a bare CR")
        test.assertNotIn(b"\b", text, f"{name}: overstrike")
    test.assertIn(b"\r\nUsage\r\n", texts["README.txt"])
    test.assertIn(b"THIRD-PARTY-NOTICES.txt", texts["README.txt"])
    with open(os.path.join(context.source, "LICENSE"), "rb") as f:
        test.assertEqual(texts["LICENSE.txt"], f.read().replace(b"\n", b"\r\n"))
