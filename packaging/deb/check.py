"""The package test's check of a .deb: its name, fields, files, modes, and
what its compressed files and its copyright hold."""

import gzip
import os
import subprocess
import tempfile

from . import architecture


def check(test, deb, context):

    def field(name):
        return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                              text=True, check=True).stdout

    test.assertEqual(field("Version"), f"{context.version}-{context.revision}\n")
    test.assertEqual(field("Architecture"), architecture(os.path.basename(deb)) + "\n")
    if context.linked == "full":
        test.assertEqual(field("Depends").strip(), "")
        test.assertRegex(field("Static-Built-Using"),
                         r"^(glibc|cross-toolchain-base) \(= \S+\), gcc-\d+(-cross)? \(= \S+\)\n$")
    elif context.linked == "runtime":
        test.assertRegex(field("Depends"), r"^libc6 \(>= [0-9.]+\)\n$")
        test.assertRegex(field("Static-Built-Using"), r"^gcc-\d+(-cross)? \(= \S+\)\n$")
    else:
        test.assertRegex(field("Depends"), r"\blibstdc\+\+6 \(>= [0-9.]+\)")
        test.assertEqual(field("Static-Built-Using").strip(), "")
    description = field("Description").splitlines()
    test.assertGreater(len(description), 2, "an extended description")
    test.assertTrue(all(len(line) <= 80 for line in description))

    members = subprocess.run(["ar", "tv", deb], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    test.assertEqual([(line.split()[0], line.split()[-1]) for line in members],
                     [("rw-r--r--", "debian-binary"), ("rw-r--r--", "control.tar.gz"),
                      ("rw-r--r--", "data.tar.gz")])

    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                             check=True).stdout
    entries = {line.split()[-1]: (line.split()[0], line.split()[1])
               for line in listing.splitlines()}
    files = {path: mode for path, (mode, _) in entries.items() if not path.endswith("/")}
    expected = {
        "./usr/bin/zorwol": "-rwxr-xr-x",
        "./usr/share/doc/zorwol/changelog.Debian.gz": "-rw-r--r--",
        "./usr/share/doc/zorwol/copyright": "-rw-r--r--",
        "./usr/share/lintian/overrides/zorwol": "-rw-r--r--",
        "./usr/share/man/man1/zorwol.1.gz": "-rw-r--r--",
    }
    if context.linked == "full":
        expected["./usr/share/doc/zorwol/THIRD-PARTY-NOTICES.gz"] = "-rw-r--r--"
    test.assertEqual(files, expected)
    for path, (mode, owner) in entries.items():
        test.assertEqual(owner, "root/root", path)
        if path.endswith("/"):
            test.assertEqual(mode, "drwxr-xr-x", path)

    with tempfile.TemporaryDirectory() as tree:
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        check_tree(test, tree, context)


def check_tree(test, tree, context):
    for name in ("usr/share/man/man1/zorwol.1.gz", "usr/share/doc/zorwol/changelog.Debian.gz"):
        with open(os.path.join(tree, name), "rb") as f:
            header = f.read(10)
        # No name and no time in the header; compressed at most (XFL 2).
        test.assertEqual((header[3], header[4:8], header[8]), (0, b"\0\0\0\0", 2), name)
    with gzip.open(os.path.join(tree, "usr/share/doc/zorwol/changelog.Debian.gz"), "rt") as f:
        test.assertTrue(f.read().startswith(f"zorwol ({context.version}-{context.revision}) "))
    # The licence in Debian's format says what LICENSE says.
    with open(os.path.join(context.source, "LICENSE")) as f:
        licence = f.read()
    terms = licence[licence.index("Permission is hereby granted"):].strip()
    with open(os.path.join(tree, "usr/share/doc/zorwol/copyright")) as f:
        copyright_text = f.read()
    test.assertIn("License: Expat\n " + terms.replace("\n\n", "\n.\n").replace("\n", "\n "),
                  copyright_text)
    test.assertEqual("libstdc++" in copyright_text, context.linked != "dynamic")
    test.assertEqual("GNU C Library" in copyright_text, context.linked == "full")
