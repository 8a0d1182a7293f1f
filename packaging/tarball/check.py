"""The package test's check of a tarball: one folder of its name, owned by
root, holding the program, which runs alone, and its texts."""

import os
import tarfile
import tempfile


def check(test, tarball, context):
    top = os.path.basename(tarball).removesuffix(".tar.gz")
    with tarfile.open(tarball) as archive:
        members = {m.name: m for m in archive.getmembers()}
        test.assertEqual(sorted(members), [top] + [f"{top}/{name}" for name in (
            "LICENSE", "THIRD-PARTY-NOTICES", "zorwol", "zorwol.1")])
        for name, member in members.items():
            test.assertEqual((member.uid, member.gid, member.uname, member.gname),
                             (0, 0, "root", "root"), name)
            executable = member.isdir() or name.endswith("/zorwol")
            test.assertEqual(member.mode, 0o755 if executable else 0o644, name)
        notices = archive.extractfile(f"{top}/THIRD-PARTY-NOTICES").read().decode()
        with tempfile.TemporaryDirectory() as root:
            archive.extract(f"{top}/zorwol", root)
            # A root that holds the program alone.
            line = context.version_line(os.path.join(root, top, "zorwol"), root)
    test.assertTrue(line.endswith(f"version {context.version}\n"), line)
    test.assertIn("GNU LESSER GENERAL PUBLIC LICENSE", notices)
    test.assertIn("GCC RUNTIME LIBRARY EXCEPTION", notices)
    test.assertRegex(notices, r"\(source package (glibc|cross-toolchain-base) \S+\)")
