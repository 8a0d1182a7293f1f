#!/usr/bin/env python3
"""Makes the packages of a build folder, the rows that its packaging.json
names: stages the install components of each row's format once (formats
with the same components share a tree), makes the staged trees the same
bytes on every build of one commit (the programs stripped, a Windows program
signed where a certificate is given, modes and times set), and has each
format's folder make its package from its tree with its own tool
(formats.py says what a format's folder supplies). A failure of any step
stops it.

Usage: pack.py BUILD_DIR OUT_DIR

zorwol.exe is signed where ZORWOL_SIGN_PKCS12 and ZORWOL_SIGN_PASSWORD_FILE
name a PKCS#12 file and a file that holds its password, and time-stamped
where ZORWOL_SIGN_TIMESTAMP_URL names an RFC 3161 service.
"""

import json
import os
import subprocess
import sys
import tempfile

import formats


def run(*command, **options):
    subprocess.run(command, check=True, **options)


def stage(build, top, tree, components, facts):
    for component in components:
        run(facts["cmake"], "--install", build, "--prefix", tree, "--component", component,
            stdout=subprocess.DEVNULL)
    for folder, _, files in os.walk(tree):
        for path in (os.path.join(folder, name) for name in files):
            if formats.is_program(path):
                # The compilers' version notes go with the symbols.
                run(facts["strip"], "--strip-all", "--remove-section=.comment", path)
                if path.endswith(".exe"):
                    sign(path, facts)
    # Folders and programs 0755, other files 0644, all at the one time,
    # whatever the umask.
    run("chmod", "-R", "u+rw,go=rX", top)
    run("find", top, "-exec", "touch", "--no-dereference", f"--date=@{facts['epoch']}", "{}",
        "+")


def sign(program, facts):
    """Signs a Windows program, or a package that holds one, with Authenticode where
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
            maker = formats.load(kind)
            components, prefix = maker.COMPONENTS, maker.prefix(file)
            if (components, prefix) not in trees:
                top = os.path.join(work, f"tree-{len(trees)}")
                trees[components, prefix] = top
                stage(build, top, os.path.join(top, prefix), components, facts)
            output = os.path.join(out, file)
            if os.path.exists(output):
                os.remove(output)
            maker.make(trees[components, prefix], output, facts)
            if getattr(maker, "AUTHENTICODE", False):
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
