#!/usr/bin/env python3
"""Signs zorwol.exe as a release is signed, with a throwaway certificate made
for the test: pack.py with ZORWOL_SIGN_PKCS12 and ZORWOL_SIGN_PASSWORD_FILE set
gives a zip whose zorwol.exe verifies against that certificate, and whose
signature, removed, leaves exactly the unsigned zorwol.exe as shipped; and,
where the build makes one, an MSI that verifies too and holds that signed
zorwol.exe.

Usage: signing_test.py BUILD_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

BUILD = None
PACK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "pack.py")


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


@unittest.skipUnless(shutil.which("openssl") and shutil.which("osslsigncode"),
                     "needs openssl and osslsigncode")
class Signing(unittest.TestCase):
    def test_signed_zip(self):
        with tempfile.TemporaryDirectory() as folder:
            def path(name):
                return os.path.join(folder, name)

            with open(path("password"), "w") as f:
                f.write("throwaway\n")
            run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                "-subj", "/CN=zorwol test signer", "-addext", "extendedKeyUsage=codeSigning",
                "-keyout", path("key.pem"), "-out", path("cert.pem"), check=True)
            run("openssl", "pkcs12", "-export", "-inkey", path("key.pem"), "-in",
                path("cert.pem"), "-passout", f"file:{path('password')}", "-out",
                path("signer.p12"), check=True)

            environment = dict(os.environ, ZORWOL_SIGN_PKCS12=path("signer.p12"),
                               ZORWOL_SIGN_PASSWORD_FILE=path("password"))
            environment.pop("ZORWOL_SIGN_TIMESTAMP_URL", None)
            run(sys.executable, PACK, BUILD, path("packages"), env=environment, check=True)
            [package] = [n for n in os.listdir(path("packages")) if n.endswith(".zip")]
            with zipfile.ZipFile(os.path.join(path("packages"), package)) as archive:
                archive.extract("zorwol.exe", folder)

            verified = run("osslsigncode", "verify", "-CAfile", path("cert.pem"), "-in",
                           path("zorwol.exe"))
            self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
            self.assertIn("Signature verification: ok", verified.stdout)

            run("osslsigncode", "remove-signature", "-in", path("zorwol.exe"), "-out",
                path("unsigned.exe"), check=True)
            with open(path("unsigned.exe"), "rb") as f:
                unsigned = f.read()
            with open(os.path.join(BUILD, "shipped", "zorwol.exe"), "rb") as f:
                self.assertTrue(unsigned == f.read(), "not the unsigned zorwol.exe")

            msis = [n for n in os.listdir(path("packages")) if n.endswith(".msi")]
            for msi in msis:
                msi = os.path.join(path("packages"), msi)
                verified = run("osslsigncode", "verify", "-CAfile", path("cert.pem"), "-in", msi)
                self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
                self.assertIn("Signature verification: ok", verified.stdout)
                run("msiextract", "-C", path("msi"), msi, check=True)
                with open(path("zorwol.exe"), "rb") as signed, \
                        open(path("msi/zorwol/zorwol.exe"), "rb") as installed:
                    self.assertTrue(signed.read() == installed.read(),
                                    "the MSI's zorwol.exe is not the signed one")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    BUILD = sys.argv.pop(1)
    unittest.main(verbosity=2)
