#!/usr/bin/env python3
"""Checks packaging/checksums, which writes a release folder's SHA256SUMS and
signs it: with a throwaway OpenPGP key made here, gpg --verify accepts the
signature and sha256sum -c the files; one changed byte in a file fails
sha256sum -c, and one changed byte in SHA256SUMS fails the signature.
Without a key the folder holds the list and no signature; a folder with no
file is refused.

Usage: checksums_test.py

Skipped (tests/skip.py) where gpg is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from skip import skip  # noqa: E402

CHECKSUMS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checksums")
KEY = "zorwol test key <test@zorwol.invalid>"


class Checksums(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.files = {"a-package.deb": b"a package\n",
                      "a-package.deb.cdx.json": b"{}\n"}
        for name, data in self.files.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)
        self.home = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.home, True)
        self.env = dict(os.environ, GNUPGHOME=self.home)
        self.env.pop("ZORWOL_SIGN_GPG_KEY", None)
        self.addCleanup(subprocess.run, ["gpgconf", "--kill", "all"], env=self.env,
                        capture_output=True)

    def run_in_folder(self, *command, env=None):
        return subprocess.run(command, cwd=self.folder, env=env or self.env,
                              capture_output=True, text=True)

    def change_a_byte(self, name):
        path = os.path.join(self.folder, name)
        with open(path, "r+b") as f:
            first = f.read(1)
            f.seek(0)
            f.write(bytes([first[0] ^ 1]))

    def test_without_a_key_the_list_is_not_signed(self):
        subprocess.run(["bash", CHECKSUMS, self.folder], env=self.env, check=True)
        self.assertEqual(sorted(os.listdir(self.folder)), sorted([*self.files, "SHA256SUMS"]))
        self.assertEqual(self.run_in_folder("sha256sum", "-c", "SHA256SUMS").returncode, 0)

    def test_an_empty_folder_is_refused(self):
        for name in self.files:
            os.remove(os.path.join(self.folder, name))
        result = subprocess.run(["bash", CHECKSUMS, self.folder], env=self.env,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no file", result.stdout)
        self.assertEqual(os.listdir(self.folder), [])

    def test_signed_list_verifies_and_catches_a_changed_byte(self):
        subprocess.run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key", KEY, "ed25519",
                        "sign", "never"], env=self.env, check=True, capture_output=True)
        signing = dict(self.env, ZORWOL_SIGN_GPG_KEY="test@zorwol.invalid")
        subprocess.run(["bash", CHECKSUMS, self.folder], env=signing, check=True,
                       capture_output=True)
        with open(os.path.join(self.folder, "SHA256SUMS.asc")) as f:
            self.assertTrue(f.read().startswith("-----BEGIN PGP SIGNATURE-----\n"))
        with open(os.path.join(self.folder, "SHA256SUMS")) as f:
            self.assertEqual(sorted(line.split("  ")[1].strip() for line in f), sorted(self.files))

        verify = ("gpg", "--verify", "SHA256SUMS.asc", "SHA256SUMS")
        check = ("sha256sum", "-c", "--ignore-missing", "SHA256SUMS")
        self.assertEqual(self.run_in_folder(*verify).returncode, 0)
        self.assertEqual(self.run_in_folder(*check).returncode, 0)

        self.change_a_byte("a-package.deb")
        result = self.run_in_folder(*check)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("a-package.deb: FAILED", result.stdout)
        self.assertEqual(self.run_in_folder(*verify).returncode, 0)

        self.change_a_byte("SHA256SUMS")
        result = self.run_in_folder(*verify)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("BAD signature", result.stderr)


if __name__ == "__main__":
    if shutil.which("gpg") is None:
        skip("no gpg, so no signature was made or checked")
    unittest.main(verbosity=2)
