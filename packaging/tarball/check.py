"""The package test's check of a tarball: one folder of its name, owned by
root, holding the program and its texts; its README names the oldest Linux
of the tarball's row, which the package test holds to the program's ELF
note."""

import os
import re
import tarfile

from . import prefix


def check(test, tarball, context):
    top = prefix(os.path.basename(tarball))
    with tarfile.open(tarball) as archive:
        members = {m.name: m for m in archive.getmembers()}
        test.assertEqual(sorted(members), [top] + [f"{top}/{name}" for name in (
            "LICENSE", "README", "THIRD-PARTY-NOTICES", "zorwol", "zorwol.1")])
        for name, member in members.items():
            test.assertEqual((member.uid, member.gid, member.uname, member.gname),
                             (0, 0, "root", "root"), name)
            executable = member.isdir() or name.endswith("/zorwol")
            test.assertEqual(member.mode, 0o755 if executable else 0o644, name)
        notices = archive.extractfile(f"{top}/THIRD-PARTY-NOTICES").read().decode()
        readme = archive.extractfile(f"{top}/README").read().decode()
    oldest = context.oldest_linux(tarball)
    # What each file is, where it goes, and the oldest Linux, the program's.
    for name in ("zorwol ", "zorwol.1 ", "LICENSE ", "THIRD-PARTY-NOTICES ", "README "):
        test.assertIn("\n  " + name, readme)
    test.assertIn("/usr/local/bin", readme)
    test.assertIn("/usr/local/share/man/man1", readme)
    flat = " ".join(readme.split())
    test.assertEqual(re.findall(r"Linux (\S+) or later", flat), [oldest])
    test.assertIn(f"oldest Linux that the program runs on is {oldest},", flat)
    test.assertIn("GNU LESSER GENERAL PUBLIC LICENSE", notices)
    test.assertIn("GCC RUNTIME LIBRARY EXCEPTION", notices)
    test.assertRegex(notices, r"\(source package (glibc|cross-toolchain-base) \S+\)")
