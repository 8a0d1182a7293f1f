"""The release facts of the tree these tests belong to, as the release's own
checks read them (packaging/artifacts.py)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
from artifacts import version  # noqa: E402

__all__ = ["version"]
