"""The zip for Windows: flat, zorwol.exe and its texts, to unpack into the
folder of the administrator's choice (format.cmake installs them; make.py
packs them)."""

import zipfile

COMPONENTS = ("zip",)
PROGRAM = "zorwol.exe"


def prefix(name):
    return ""


def program(package):
    with zipfile.ZipFile(package) as archive:
        return PROGRAM, archive.read(PROGRAM)


# After what they read of this module.
from .check import check  # noqa: E402
from .make import make  # noqa: E402

__all__ = ["COMPONENTS", "prefix", "program", "make", "check"]
