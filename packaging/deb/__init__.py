"""The .deb, Debian's package, made with dpkg-deb: /usr/bin/zorwol, its
manual page, copyright, changelog and, from a fully static build, the
notices (format.cmake installs them; make.py makes the package)."""

import io
import re
import subprocess
import tarfile

COMPONENTS = ("program", "deb")
PROGRAM = "usr/bin/zorwol"


def prefix(name):
    return "usr"


def architecture(name):
    """A .deb's Debian architecture, as its file name gives it."""
    return re.fullmatch(r"zorwol_[^_]+_([a-z0-9]+)\.deb", name)[1]


def program(package):
    data = subprocess.run(["dpkg-deb", "--fsys-tarfile", package], capture_output=True,
                          check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(data)) as archive:
        return PROGRAM, archive.extractfile("./" + PROGRAM).read()


# After what they read of this module.
from .check import check  # noqa: E402
from .make import make  # noqa: E402

__all__ = ["COMPONENTS", "prefix", "program", "architecture", "make", "check"]
