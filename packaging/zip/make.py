"""Makes the zip from its staged tree: flat, its entries in order, each
with the release's time and its mode, deflated at most, so that every
build of one commit gives the same bytes."""

import os
import time
import zipfile


def make(tree, output, facts):
    stamp = time.gmtime(facts["epoch"])[:6]
    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(os.listdir(tree)):
            path = os.path.join(tree, name)
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 3
            entry.external_attr = (os.stat(path).st_mode & 0o777 | 0o100000) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
