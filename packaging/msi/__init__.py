"""The MSI for Windows fleets: the zip's files, installed per machine into
C:\\Program Files\\zorwol and the system PATH (make.py makes it with
msitools from the zip's staged tree). It is signed as zorwol.exe is."""

import os
import subprocess
import tempfile

# The zip's component: the MSI holds what the zip holds.
COMPONENTS = ("zip",)
# The folder under Program Files that it installs into.
FOLDER = "zorwol"
PROGRAM = "zorwol.exe"
AUTHENTICODE = True


def prefix(name):
    return ""


def program(package):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["msiextract", "-C", folder, package], capture_output=True, check=True)
        with open(os.path.join(folder, FOLDER, PROGRAM), "rb") as f:
            return f"{FOLDER}/{PROGRAM}", f.read()


# After what they read of this module.
from .check import check  # noqa: E402
from .make import make  # noqa: E402

__all__ = ["COMPONENTS", "prefix", "program", "make", "check", "AUTHENTICODE"]
