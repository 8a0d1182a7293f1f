"""The formats of a release and what their folders share. A format is a
folder of packaging/ that holds format.cmake, its install rules, and is a
Python package that says, in its __init__.py:

- COMPONENTS: the install components that its tree is staged from;
- prefix(name): where in that tree they are installed, for the package
  file of that name;
- program(package): where its program sits inside a package, and its bytes;
- make(tree, output, facts): makes a package from the staged tree;
- check(test, package, context): the package test's check of one;

and, where a signature is owed, AUTHENTICODE (the package itself is signed
as zorwol.exe is). A folder may also hold `lint`, which CI runs on each of
its packages. pack.py, the package test, the SBOMs and CI learn the formats
from here and from packaging/artifacts.tsv alone; formats_test.py holds
every folder to this contract.
"""

import importlib
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# How every packaging module is found: by import, from these folders, after
# `import formats` (a script outside packaging/ adds packaging/ first).
for folder in (os.path.join(HERE, "sbom"), os.path.join(HERE, "notices"), HERE):
    if folder not in sys.path:
        sys.path.insert(0, folder)


def names():
    """Every format, by its folder's name, sorted."""
    return sorted(name for name in os.listdir(HERE)
                  if os.path.isfile(os.path.join(HERE, name, "format.cmake")))


def load(name):
    """The module of a format's folder."""
    if name not in names():
        raise LookupError(f"no format {name!r}: packaging/{name}/format.cmake does not exist")
    module = importlib.import_module(name)
    # Another module of the same name, found first, would be no format.
    if os.path.dirname(os.path.abspath(module.__file__)) != os.path.join(HERE, name):
        raise ImportError(f"{name} is {module.__file__}, not packaging/{name}")
    return module


def fill(text, values):
    """A template's text with each @NAME@ replaced by values[NAME]; a name
    that values lacks is an error, never left in."""
    return re.sub(r"@(\w+)@", lambda found: str(values[found[1]]), text)


def gzip_file(path, epoch):
    """Replaces a file by its .gz, compressed at most with no name or time
    in it, so that every build makes the same bytes; the .gz keeps the
    file's mode and takes the release's time."""
    mode = os.stat(path).st_mode
    with open(path, "rb") as source, open(path + ".gz", "wb") as out:
        subprocess.run(["gzip", "-9", "-n", "-c"], stdin=source, stdout=out, check=True)
    os.chmod(path + ".gz", mode)
    os.utime(path + ".gz", (epoch, epoch))
    os.remove(path)


def is_program(path):
    """Whether a file is a program: an ELF file or a Windows PE."""
    with open(path, "rb") as f:
        head = f.read(64)
        if head.startswith(b"\x7fELF"):
            return True
        if not head.startswith(b"MZ") or len(head) < 64:
            return False
        f.seek(int.from_bytes(head[60:64], "little"))
        return f.read(4) == b"PE\0\0"
