"""Makes a .deb from its staged tree with dpkg-deb: its manual page and
documents compressed, as dh_compress would; the control file from the
release's facts, Static-Built-Using from the manifest of what the program
links statically, Depends from dpkg-shlibdeps where it loads libraries, and
md5sums. Each row's architecture comes from its file name; one tree serves
every row of a build."""

import hashlib
import json
import os
import re
import subprocess
import tempfile

import formats
from notices import GLIBC  # the C library's packages

from . import architecture, PROGRAM


def installed_size(tree):
    """In KiB, as dpkg-gencontrol counts it: each file rounded up, each
    folder one."""
    size = 0
    for folder, folders, files in os.walk(tree):
        folders[:] = [name for name in folders if not (folder == tree and name == "DEBIAN")]
        size += 1
        for name in files:
            size += -(-os.lstat(os.path.join(folder, name)).st_size // 1024)
    return size


def static_built_using(facts):
    """The source packages whose archives the program links, in the
    manifest's order, each once. A program that loads the C library takes
    only its runtime's: the C library's own small archive that every
    dynamic program links (libc_nonshared.a) is no static build of it."""
    if facts["linked"] not in ("full", "runtime"):
        return None
    manifest = os.path.join(facts["build"], "zorwol.parts.json")
    if not os.path.exists(manifest):
        raise ValueError(f"no {manifest}, which Static-Built-Using needs: the build found no "
                         "dpkg-query or Python to read the link with")
    with open(manifest, encoding="utf-8") as f:
        parts = json.load(f)
    if facts["linked"] == "runtime":
        parts = [part for part in parts if not GLIBC.match(part["package"])]
    sources = []
    for part in parts:
        source = f"{part['source']} (= {part['source_version']})"
        if any(path.endswith(".a") for path, _ in part["inputs"]) and source not in sources:
            sources.append(source)
    if not sources:
        raise ValueError("the manifest names no source package of a static link")
    return ", ".join(sources)


def depends(tree, machine, facts):
    """What the program loads, as dpkg-shlibdeps reads it off the program."""
    if facts["linked"] == "full":
        return None
    env = dict(os.environ)
    if facts["deb_multiarch"]:
        env.update(DEB_HOST_ARCH=machine, DEB_HOST_MULTIARCH=facts["deb_multiarch"])
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "debian"))
        with open(os.path.join(work, "debian", "control"), "w") as f:
            f.write("Source: zorwol\n\nPackage: zorwol\nArchitecture: any\n")
        result = subprocess.run(["dpkg-shlibdeps", "-O", "-e", os.path.join(tree, PROGRAM)],
                                cwd=work, env=env, capture_output=True, text=True, check=True)
    return re.search(r"^shlibs:Depends=(.*)$", result.stdout, re.MULTILINE)[1]


def compress(tree, epoch):
    """Every manual page and document but the copyright, compressed where
    it is; once only, since the rows of a build share the tree."""
    for folder in ("usr/share/man", "usr/share/doc"):
        for top, _, files in os.walk(os.path.join(tree, folder)):
            for name in files:
                if name != "copyright" and not name.endswith(".gz"):
                    formats.gzip_file(os.path.join(top, name), epoch)


def make(tree, output, facts):
    compress(tree, facts["epoch"])
    machine = architecture(os.path.basename(output))
    description = "\n".join(" " + line if line else " ." for line in
                            facts["description"].split("\n"))
    fields = [("Architecture", machine), ("Depends", depends(tree, machine, facts)),
              ("Description", f"{facts['summary']}\n{description}"),
              ("Maintainer", facts["maintainer"]), ("Package", "zorwol"),
              ("Priority", facts["priority"]), ("Section", facts["section"]),
              ("Version", f"{facts['version']}-{facts['revision']}"),
              ("Installed-Size", str(installed_size(tree))),
              ("Static-Built-Using", static_built_using(facts))]
    control = os.path.join(tree, "DEBIAN")
    os.makedirs(control, exist_ok=True)
    with open(os.path.join(control, "control"), "w", encoding="utf-8") as f:
        f.write("".join(f"{name}: {value}\n" for name, value in fields if value))
    sums = []
    for folder, folders, files in os.walk(tree):
        folders[:] = [name for name in folders if not (folder == tree and name == "DEBIAN")]
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                sums.append(f"{hashlib.md5(f.read()).hexdigest()}  {os.path.relpath(path, tree)}\n")
    with open(os.path.join(control, "md5sums"), "w", encoding="utf-8") as f:
        f.write("".join(sorted(sums, key=lambda line: line.split("  ", 1)[1])))
    subprocess.run(["chmod", "-R", "u+rw,go=rX", control], check=True)
    subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "--build", tree, output],
                   check=True, stdout=subprocess.DEVNULL)
