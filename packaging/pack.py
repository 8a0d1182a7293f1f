#!/usr/bin/env python3
"""Makes the packages of a build folder, the rows that its packaging.json
names: stages the install rules once, with cmake --install and a component
for each format, makes the staged trees the same bytes on every build of
one commit (the programs stripped, zorwol.exe signed where a certificate is
given, modes and times set), and has each format's folder make its package
from its tree with its own tool (packaging/FORMAT/make.py). A failure of
any step stops it.

Usage: pack.py BUILD_DIR OUT_DIR

zorwol.exe is signed where ZORWOL_SIGN_PKCS12 and ZORWOL_SIGN_PASSWORD_FILE
name a PKCS#12 file and a file that holds its password, and time-stamped
where ZORWOL_SIGN_TIMESTAMP_URL names an RFC 3161 service.
"""

import json
import os
import runpy
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Each format's components, and where they are installed in its tree;
# formats with the same ones share one tree. The MSI holds what the zip holds.
COMPONENTS = {"deb": (("program", "deb"), "usr"), "rpm": (("program", "rpm"), "usr"),
              "tarball": (("tarball",), None), "zip": (("zip",), ""), "msi": (("zip",), "")}


def run(*command, **options):
    subprocess.run(command, check=True, **options)


def stage(build, top, tree, components, facts):
    for component in components:
        run(facts["cmake"], "--install", build, "--prefix", tree, "--component", component,
            stdout=subprocess.DEVNULL)
    for folder, _, files in os.walk(tree):
        for name in files:
            if name in ("zorwol", "zorwol.exe") and "lintian" not in folder:
                # The compilers' version notes go with the symbols.
                run(facts["strip"], "--strip-all", "--remove-section=.comment",
                    os.path.join(folder, name))
                if name == "zorwol.exe":
                    sign(os.path.join(folder, name), facts)
    # Folders and programs 0755, other files 0644, all at the one time,
    # whatever the umask.
    run("chmod", "-R", "u+rw,go=rX", top)
    run("find", top, "-exec", "touch", "--no-dereference", f"--date=@{facts['epoch']}", "{}",
        "+")


def sign(program, facts):
    """Signs zorwol.exe, or a package that holds it, with Authenticode where
    a certificate is given; without one it stays the same bytes on every
    build."""
    certificate = os.environ.get("ZORWOL_SIGN_PKCS12")
    password = os.environ.get("ZORWOL_SIGN_PASSWORD_FILE")
    if not (certificate and password):
        return
    timestamp = os.environ.get("ZORWOL_SIGN_TIMESTAMP_URL")
    run("osslsigncode", "sign", "-pkcs12", certificate, "-readpass", password, "-h", "sha256",
        "-n", "zorwol", "-time", str(facts["epoch"]), *(["-ts", timestamp] if timestamp else []),
        "-in", program, "-out", program + ".signed", stdout=subprocess.DEVNULL)
    os.replace(program + ".signed", program)


def main(build, out):
    build, out = os.path.abspath(build), os.path.abspath(out)
    with open(os.path.join(build, "packaging.json"), encoding="utf-8") as f:
        facts = json.load(f)
    facts["build"] = build
    # Whoever packs, and whenever: neither the time nor the time zone
    # reaches a byte.
    os.environ["SOURCE_DATE_EPOCH"] = str(facts["epoch"])
    os.environ["TZ"] = "UTC0"
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=build, prefix="pack-") as work:
        trees = {}
        for kind, file in facts["artifacts"]:
            if COMPONENTS[kind] not in trees:
                components, prefix = COMPONENTS[kind]
                top = os.path.join(work, kind)
                if prefix is None:  # the tarball's one folder, named as it is
                    prefix = file.removesuffix(".tar.gz")
                trees[COMPONENTS[kind]] = top
                stage(build, top, os.path.join(top, prefix), components, facts)
            maker = runpy.run_path(os.path.join(HERE, kind, "make.py"))
            output = os.path.join(out, file)
            if os.path.exists(output):
                os.remove(output)
            maker["make"](trees[COMPONENTS[kind]], output, facts)
            if maker.get("AUTHENTICODE"):
                sign(output, facts)
            print(f"pack: {output}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        main(*sys.argv[1:])
    except subprocess.CalledProcessError as error:
        said = error.stderr.decode() if isinstance(error.stderr, bytes) else error.stderr or ""
        sys.exit(f"{said}pack.py: failed ({error.returncode}): {' '.join(map(str, error.cmd))}")
