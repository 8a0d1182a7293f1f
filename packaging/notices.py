#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for zorwol.exe from the link map of its
static link and from the copyright files of the toolchain's Debian packages
(/usr/share/doc/PACKAGE/copyright), quoted as they stand, never retyped.

Usage: notices.py MAP OUTPUT

Every archive member and object file from outside the build that the map
shows linked in is named under the package it comes from, followed by that
package's notices for it. An input from a package without a rule here is
named nowhere, and the notices test fails on it.
"""

import os
import re
import subprocess
import sys

# gdtoa's sources, which the mingw-w64 copyright file covers as a folder:
# mingw-w64's printf formats floating point with them.
GDTOA = {"arithchk", "dmisc", "dtoa", "g__fmt", "g_dfmt", "g_ffmt", "g_xfmt", "gdtoa",
         "gethex", "gmisc", "hd_init", "hexnan", "misc", "qnan", "smisc", "strtodg",
         "strtodnrp", "strtof", "strtopx", "sum", "ulp"}


def linked_inputs(map_text):
    """The (file, member) pairs that the map shows linked; member is None for
    an object file. Only files outside the build: absolute paths."""
    inputs = []
    archives = map_text.split("\n\n", 1)[1].split("\nDiscarded input sections", 1)[0]
    for line in archives.splitlines():
        match = re.match(r"^(/\S+\.a)\((.+)\)", line)
        if match:
            inputs.append((os.path.realpath(match[1]), match[2]))
    for match in re.finditer(r"^LOAD (/\S+\.o)$", map_text, re.MULTILINE):
        pair = (os.path.realpath(match[1]), None)
        if pair not in inputs:
            inputs.append(pair)
    return inputs


def packages_of(paths):
    """The Debian package that owns each path."""
    listing = subprocess.run(["dpkg-query", "-S", *sorted(set(paths))], capture_output=True,
                             text=True, check=True).stdout
    owners = {}
    for line in listing.splitlines():
        package, path = line.split(": ", 1)
        owners[path] = package.split(":")[0]
    return owners


def paragraphs(text):
    return [p for p in re.split(r"\n\s*\n", text) if p.strip()]


def stem(member):
    """A mingw-w64 member's source name: lib64_libmingwex_a-gdtoa.o is gdtoa."""
    return re.sub(r"^lib\w+?_a-", "", member).rsplit(".", 1)[0]


def mingw_notices(copyright_text, inputs):
    """The paragraphs of mingw-w64's machine-readable copyright file that
    cover the inputs: the one for every file, those of gdtoa and winpthreads
    where they are linked, any that names one of the linked sources, and the
    texts of the licences they name."""
    files = {}
    licences = {}
    for paragraph in paragraphs(copyright_text):
        match = re.match(r"Files:((?:.*\n?)(?:[ \t]+\S.*\n?)*)", paragraph)
        if match:
            files[paragraph] = match[1].split()
        elif paragraph.startswith("License:"):
            licences[paragraph.split("\n", 1)[0].split(":", 1)[1].strip()] = paragraph

    stems = {stem(member) for path, member in inputs if member}
    wanted = {"*"}
    if stems & GDTOA:
        wanted |= {"mingw-w64-crt/gdtoa/*", "mingw-w64-crt/gdtoa/qnan.c"}
    # winpthreads, whichever of its archive names the link took it by.
    if any(member and member.startswith("libwinpthread") for _, member in inputs):
        wanted |= {"mingw-w64-libraries/winpthreads/*",
                   "mingw-w64-libraries/winpthreads/include/pthread.h"}
    chosen = []
    for paragraph, patterns in files.items():
        named = any(re.sub(r"\.\w+$", "", os.path.basename(p)) in stems
                    for p in patterns if "*" not in p and "?" not in p
                    and p.startswith(("mingw-w64-crt/", "mingw-w64-libraries/")))
        if named or set(patterns) & wanted:
            chosen.append(paragraph)
    for paragraph in list(chosen):
        field = re.search(r"^License: *(.+)$", paragraph, re.MULTILINE)[1]
        has_text = re.search(r"^License:.*\n ", paragraph, re.MULTILINE)
        for name in re.split(r" and | or |, ", field):
            if not has_text and name in licences and licences[name] not in chosen:
                chosen.append(licences[name])
    return "\n\n".join(chosen)


def gcc_notices(copyright_text, _inputs):
    """GCC's runtime libraries ask for no notice, under the GCC Runtime
    Library Exception; its copyright file's passage on them says so."""
    start = copyright_text.index("The following runtime libraries are licensed")
    libraries = copyright_text[start:copyright_text.index(
        "\n\n", copyright_text.index("\n - ", start))]
    start = copyright_text.index("GCC RUNTIME LIBRARY EXCEPTION")
    end = copyright_text.index("\n\n", copyright_text.index("The availability of this Exception"))
    return libraries + "\n\n" + copyright_text[start:end]


RULES = [
    (re.compile(r"^mingw-w64-.*-dev$"), mingw_notices),
    (re.compile(r"^g(cc|\+\+)-mingw-w64-"), gcc_notices),
]


def notices(map_text):
    inputs = linked_inputs(map_text)
    owners = packages_of(path for path, _ in inputs)
    by_package = {}
    for path, member in inputs:
        by_package.setdefault(owners[path], []).append((path, member))

    out = ["zorwol.exe: third-party notices",
           "",
           "zorwol.exe is linked statically with parts of the toolchain it was built",
           "with. Each part is listed below with the notices that its Debian package's",
           "copyright file gives for it, quoted as they stand.",
           ""]
    unknown = []
    written = {}
    for package in sorted(by_package):
        rule = next((r for pattern, r in RULES if pattern.match(package)), None)
        if rule is None:
            unknown.append(package)
            continue
        copyright_file = f"/usr/share/doc/{package}/copyright"
        with open(copyright_file, encoding="utf-8") as f:
            text = f.read()
        out += ["=" * 72, f"{package}, from {copyright_file}", "", "Linked in:"]
        for path, member in by_package[package]:
            name = os.path.basename(path)
            out.append(f"  {name}({member})" if member else f"  {name}")
        body = rule(text, by_package[package]).strip("\n")
        if body in written:
            body = f"The notices of {written[body]}, above, apply."
        else:
            written[body] = package
        out += ["", body, ""]
    for package in unknown:
        print(f"notices.py: no rule for the notices of {package}", file=sys.stderr)
    return "\n".join(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        text = notices(f.read())
    with open(sys.argv[2], "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)
