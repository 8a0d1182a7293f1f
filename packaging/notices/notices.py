#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES for a statically linked zorwol (zorwol.exe, or
the fully static Linux program) from the link map and from the copyright
files of the toolchain's Debian packages (/usr/share/doc/PACKAGE/copyright),
quoted as they stand, never retyped.

Usage: notices.py PROGRAM MAP OUTPUT [MANIFEST]

With MANIFEST, it also writes there, as JSON, what the program carries of
the toolchain: each Debian package whose files the map shows linked in,
with its version, architecture, source package and version, and those
files. The .deb's Static-Built-Using and the SBOM read it. OUTPUT "-"
writes the manifest alone, for a program that owes no notice.

PROGRAM is the program's file name; the notices of zorwol.exe are written
with CR LF line ends. Every archive member and object file from outside the
build that the map shows linked in is named under the package it comes from,
with that package's version and source package, followed by the package's
notices for it. An input from a package without a rule here fails it, and
so the build.
"""

import json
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


def glibc_notices(copyright_text, _inputs):
    """glibc's copyright file but for what is not in the library (its
    utilities, its tests), and the text of the LGPL that it names."""
    sections = re.split(r"\n(?=\* )", copyright_text.strip("\n"))
    kept = [s for s in sections if not re.match(r"\* .*(utilities|tests|tst-)", s)]
    kept.append(common_licence("LGPL-2.1"))
    return "\n\n".join(s.strip("\n") for s in kept)


# Where the system's texts are read; the notices test puts its fixtures here.
def read_copyright(package):
    with open(f"/usr/share/doc/{package}/copyright", encoding="utf-8") as f:
        return f.read()


def common_licence(name):
    with open(f"/usr/share/common-licenses/{name}", encoding="utf-8") as f:
        return f.read()


GLIBC = re.compile(r"^libc6-dev(-\w+-cross)?$")
RULES = [
    (re.compile(r"^mingw-w64-.*-dev$"), mingw_notices),
    (re.compile(r"^g(cc|\+\+)-mingw-w64-"), gcc_notices),
    (GLIBC, glibc_notices),
    (re.compile(r"^lib(gcc|stdc\+\+)-\d+-dev(-\w+-cross)?$"), gcc_notices),
]


def debian_package(package):
    """The package's version and architecture as installed, and the source
    package and version it is built from."""
    fields = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Version}\t${Architecture}\t${source:Package}\t"
         "${source:Version}", package], capture_output=True, text=True, check=True).stdout
    version, architecture, source, source_version = fields.split("\t")
    return dict(package=package, version=version, architecture=architecture, source=source,
                source_version=source_version)


def describe(package):
    """The package's version, and the source package and version it is built from."""
    return "{package} {version} (source package {source} {source_version})".format(
        **debian_package(package))


def linked_packages(map_text):
    """The inputs that the map shows linked, by the Debian package that owns
    them; a package without a rule here fails."""
    inputs = linked_inputs(map_text)
    owners = packages_of(path for path, _ in inputs)
    by_package = {}
    for path, member in inputs:
        by_package.setdefault(owners[path], []).append((path, member))
    unknown = [p for p in by_package if not any(pattern.match(p) for pattern, _ in RULES)]
    if unknown:
        raise LookupError(f"no rule for the notices of {', '.join(sorted(unknown))}")
    return by_package


def manifest(map_text):
    """What the link took in, by Debian package: the manifest's entries."""
    return [dict(debian_package(package), inputs=[list(pair) for pair in inputs])
            for package, inputs in sorted(linked_packages(map_text).items())]


def notices(program, map_text):
    by_package = linked_packages(map_text)

    out = [f"{program}: third-party notices",
           "",
           f"{program} is linked statically with parts of the toolchain it was built",
           "with. Each part is listed below with its Debian package, the source package",
           "that it is built from, and the notices that the package's copyright file",
           "gives for it, quoted as they stand. The exact source of each part is that",
           "source package at that version, in Debian's archive.",
           ""]
    if any(GLIBC.match(package) for package in by_package):
        out += ["zorwol's own source is under the MIT licence, so the program can be",
                "relinked with a changed C library, as the GNU Lesser General Public",
                "License asks of a static link.", ""]
    written = {}
    for package in sorted(by_package):
        rule = next(r for pattern, r in RULES if pattern.match(package))
        text = read_copyright(package)
        out += ["=" * 72, f"{describe(package)}, from /usr/share/doc/{package}/copyright", "",
                "Linked in:"]
        for path, member in by_package[package]:
            name = os.path.basename(path)
            out.append(f"  {name}({member})" if member else f"  {name}")
        body = rule(text, by_package[package]).strip("\n")
        if body in written:
            body = f"The notices of {written[body]}, above, apply."
        else:
            written[body] = package
        out += ["", body, ""]
    return "\n".join(out)


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    program, map_file, output = sys.argv[1:4]
    with open(map_file, encoding="utf-8") as f:
        map_text = f.read()
    try:
        text = notices(program, map_text) if output != "-" else None
        parts = manifest(map_text) if len(sys.argv) == 5 else None
    except LookupError as error:
        sys.exit(f"notices.py: {error}")
    if text is not None:
        newline = "\r\n" if program.endswith(".exe") else "\n"
        with open(output, "w", encoding="utf-8", newline=newline) as f:
            f.write(text)
    if parts is not None:
        with open(sys.argv[4], "w", encoding="utf-8") as f:
            json.dump(parts, f, indent=2)
            f.write("\n")
