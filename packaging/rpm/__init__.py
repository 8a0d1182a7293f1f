"""The RPM of a fully static build, made with rpmbuild and zorwol.rpm.in:
/usr/bin/zorwol, its manual page, licence and notices (format.cmake installs
them; make.py makes the package)."""

import re
import subprocess

COMPONENTS = ("program", "rpm")
PROGRAM = "usr/bin/zorwol"


def prefix(name):
    return "usr"


def machine(name):
    """An RPM's machine, as its file name gives it."""
    return re.fullmatch(r"zorwol-[^-]+-\d+\.(\w+)\.rpm", name)[1]


def program(package):
    payload = subprocess.run(["rpm2cpio", package], capture_output=True, check=True).stdout
    return PROGRAM, subprocess.run(["cpio", "-i", "--quiet", "--to-stdout", "./" + PROGRAM],
                                   input=payload, capture_output=True, check=True).stdout


# After what they read of this module.
from .check import check  # noqa: E402
from .make import make  # noqa: E402

__all__ = ["COMPONENTS", "prefix", "program", "machine", "make", "check"]
