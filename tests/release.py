"""The release facts of the tree these tests belong to, read where they are
set: the project() call of its CMakeLists.txt."""

import os
import re


def version():
    with open(os.path.join(os.path.dirname(__file__), "..", "CMakeLists.txt")) as f:
        return re.search(r"^project\(zorwol VERSION ([0-9.]+)", f.read(), re.MULTILINE)[1]
