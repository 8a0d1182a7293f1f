"""Makes a tarball from its staged tree with GNU tar: one folder named as
the tarball, its entries in order and owned by root, whoever packs, and
compressed with no name or time in the header."""

import os
import subprocess


def make(tree, output, facts):
    folder = os.path.basename(output).removesuffix(".tar.gz")
    with open(output, "wb") as out:
        tar = subprocess.Popen(["tar", "--sort=name", "--owner=root:0", "--group=root:0",
                                "--mode=u+rw,go=rX", "--format=gnu", "-C", tree, "-cf", "-",
                                folder], stdout=subprocess.PIPE)
        gzip = subprocess.run(["gzip", "-9", "-n"], stdin=tar.stdout, stdout=out)
        tar.stdout.close()
        if tar.wait() != 0 or gzip.returncode != 0:
            raise subprocess.CalledProcessError(tar.returncode or gzip.returncode, ["tar", output])
