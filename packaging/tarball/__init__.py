"""The tarball of a fully static build, for any Linux of its processor: one
folder named as the tarball, holding the program, its manual page, the
licence, the notices and a README (format.cmake installs them; make.py packs
them with GNU tar)."""

import os
import tarfile

COMPONENTS = ("tarball",)


def prefix(name):
    """The tarball's one folder, named as it is."""
    return name.removesuffix(".tar.gz")


def program(package):
    path = prefix(os.path.basename(package)) + "/zorwol"
    with tarfile.open(package) as archive:
        return path, archive.extractfile(path).read()


# After what they read of this module.
from .check import check  # noqa: E402
from .make import make  # noqa: E402

__all__ = ["COMPONENTS", "prefix", "program", "make", "check"]
