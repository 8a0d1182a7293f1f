#!/usr/bin/env python3
"""Writes the CycloneDX 1.6 SBOM of a release artifact: zorwol itself, with
the artifact's hashes; the program inside it, with its own; and each part of
the toolchain that the program's static link took in, from the manifest
that notices.py read off the link map with its THIRD-PARTY-NOTICES (the
Debian package and version as installed at the build, its source package
and version), with a purl and its licence from the same copyright files.
The same artifact gives the same bytes.

Usage: sbom.py BUILD_DIR ARTIFACT FORMAT OUTPUT

FORMAT is the artifact's format, as packaging/artifacts.tsv gives it.
BUILD_DIR is the build folder that made ARTIFACT: its manifest,
zorwol.parts.json, and its packaging.json (the version, the maintainer,
SOURCE_DATE_EPOCH).
"""

import datetime
import hashlib
import json
import os
import re
import sys
import urllib.parse
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import formats  # noqa: E402
import notices  # noqa: E402

GCC = "GPL-3.0-or-later WITH GCC-exception-3.1"
# The licence of each part whose package's copyright file says it as a whole.
LICENCES = {"glibc": "LGPL-2.1-or-later", "libstdc++": GCC, "libgcc": GCC, "libssp": GCC}
# Debian's short names of licences, as SPDX names them; any other is a
# LicenseRef- with its text.
SPDX = {"ZPL-2.1": "ZPL-2.1", "MIT": "MIT", "ISC": "ISC", "BSD-2-clause": "BSD-2-Clause",
        "BSD-3-clause": "BSD-3-Clause", "LGPL-2.1+": "LGPL-2.1-or-later",
        "GPL-2+": "GPL-2.0-or-later", "GPL-3+": "GPL-3.0-or-later"}
# Where each part comes from in its source package, for the purl's subpath:
# one Debian package may hold several parts.
FOLDERS = {"mingw-w64-crt": "mingw-w64-crt", "gdtoa": "mingw-w64-crt/gdtoa",
           "winpthreads": "mingw-w64-libraries/winpthreads", "libstdc++": "libstdc++-v3",
           "libgcc": "libgcc", "libssp": "libssp"}
MINGW_OWN = ("gdtoa", "winpthreads")


def read_json(build, name):
    with open(os.path.join(build, name), encoding="utf-8") as f:
        return json.load(f)


def digests(data):
    return [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()},
            {"alg": "SHA-512", "content": hashlib.sha512(data).hexdigest()}]


def part_of(package, path, member):
    """Which part of the toolchain an input of the link is."""
    name = os.path.basename(path)
    if notices.GLIBC.match(package):
        return "glibc"
    if package.startswith("mingw-w64-"):
        if member and notices.stem(member) in notices.GDTOA:
            return "gdtoa"
        if member and member.startswith("libwinpthread"):
            return "winpthreads"
        return "mingw-w64-crt"
    if name.startswith(("libstdc++", "libsupc++")):
        return "libstdc++"
    if name.startswith("libssp"):
        return "libssp"
    return "libgcc"


def licence_text(paragraph):
    """The text that a License field of a copyright paragraph holds, its
    lines no longer indented, or None."""
    match = re.search(r"^License:.*\n((?: .*\n?)+)", paragraph, re.MULTILINE)
    if not match:
        return None
    return "\n".join("" if line.strip() == "." else line[1:]
                     for line in match[1].rstrip("\n").split("\n"))


def licence_texts(copyright_text):
    """The stand-alone License paragraphs of a machine-readable copyright
    file: name to text."""
    return {re.match(r"License: *(\S+)", p)[1]: licence_text(p)
            for p in notices.paragraphs(copyright_text) if p.startswith("License:")}


def mingw_licences(copyright_text, part, inputs):
    """The licences of a part of mingw-w64: of the copyright paragraphs that
    its notices quote, all but the one for every file where the part has
    paragraphs of its own."""
    chosen = notices.paragraphs(notices.mingw_notices(copyright_text, inputs))
    files = [p for p in chosen if p.startswith("Files:")]
    if part in MINGW_OWN:
        files = [p for p in files if FOLDERS[part] + "/" in p]
    else:
        files = [p for p in files if not any(FOLDERS[own] + "/" in p for own in MINGW_OWN)]
    texts = licence_texts(copyright_text)
    licences = []
    for paragraph in files:
        field = re.search(r"^License: *(.+)$", paragraph, re.MULTILINE)[1]
        for name in re.split(r" and | or |, ", field):
            if name in SPDX:
                licence = {"license": {"id": SPDX[name]}}
            else:
                text = licence_text(paragraph) or texts.get(name) or ""
                licence = {"license": {"name": f"LicenseRef-{name}",
                                       "text": {"content": text}}}
            if licence not in licences:
                licences.append(licence)
    return licences


def purl(package, distro, subpath=None):
    quote = lambda text: urllib.parse.quote(text, safe="")  # noqa: E731
    text = (f"pkg:deb/debian/{quote(package['package'])}@{quote(package['version'])}"
            f"?arch={package['architecture']}&distro={distro}")
    return text + ("#" + urllib.parse.quote(subpath) if subpath else "")


def distribution():
    with open("/etc/os-release", encoding="utf-8") as f:
        fields = dict(re.findall(r'^(\w+)="?([^"\n]*)"?$', f.read(), re.MULTILINE))
    return f"{fields['ID']}-{fields['VERSION_ID']}"


def components(manifest):
    """The toolchain's parts that the link took in, each with its Debian
    package, from the manifest that notices.py read off the link map."""
    distro = distribution()
    found = {}
    for package in manifest:
        package_name, inputs = package["package"], package["inputs"]
        parts = {}
        for path, member in inputs:
            parts.setdefault(part_of(package_name, path, member), []).append((path, member))
        for part, part_inputs in sorted(parts.items()):
            if part in LICENCES:
                licences = [{"expression": LICENCES[part]}]
            else:
                licences = mingw_licences(notices.read_copyright(package_name), part,
                                          part_inputs)
            subpath = FOLDERS.get(part)
            found[part] = {
                "type": "library",
                "bom-ref": f"part:{part}",
                "supplier": {"name": "Debian"},
                "name": part,
                "version": package["version"],
                "licenses": licences,
                "purl": purl(package, distro, subpath),
                "properties": [
                    {"name": "zorwol:debian:package", "value": package_name},
                    {"name": "zorwol:debian:version", "value": package["version"]},
                    {"name": "zorwol:debian:source", "value": package["source"]},
                    {"name": "zorwol:debian:source-version", "value": package["source_version"]},
                    {"name": "zorwol:linking", "value": "static"},
                ],
            }
    return [found[part] for part in sorted(found)]


def sbom(build, artifact, kind):
    facts = read_json(build, "packaging.json")
    version = facts["version"]
    maintainer = re.fullmatch(r"(.+) <(.+)>", facts["maintainer"])
    epoch = facts["epoch"]
    with open(artifact, "rb") as f:
        artifact_bytes = f.read()
    path, program = formats.load(kind).program(artifact)
    parts = components(read_json(build, "zorwol.parts.json"))
    zorwol_purl = f"pkg:generic/zorwol@{version}"
    mit = [{"license": {"id": "MIT"}}]
    return {
        "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": "urn:uuid:" + str(uuid.uuid5(
            uuid.NAMESPACE_URL, zorwol_purl + "#" + hashlib.sha256(artifact_bytes).hexdigest())),
        "version": 1,
        "metadata": {
            "timestamp": datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc)
                                          .strftime("%Y-%m-%dT%H:%M:%SZ"),
            "lifecycles": [{"phase": "build"}],
            "tools": {"components": [{"type": "application", "group": "zorwol",
                                      "name": "packaging/sbom/sbom.py", "version": version}]},
            "authors": [{"name": maintainer[1], "email": maintainer[2]}],
            "component": {
                "type": "application",
                "bom-ref": "zorwol",
                "supplier": {"name": maintainer[1]},
                "name": "zorwol",
                "version": version,
                "description": facts["summary"],
                "licenses": mit,
                "purl": zorwol_purl,
                "hashes": digests(artifact_bytes),
                "properties": [{"name": "zorwol:artifact", "value": os.path.basename(artifact)}],
            },
        },
        "components": [{
            "type": "application",
            "bom-ref": "program",
            "supplier": {"name": maintainer[1]},
            "name": os.path.basename(path),
            "version": version,
            "licenses": mit,
            "purl": f"{zorwol_purl}#{path}",
            "hashes": digests(program),
            "properties": [{"name": "zorwol:path", "value": path}],
        }] + parts,
        "dependencies": [
            {"ref": "zorwol", "dependsOn": ["program"]},
            {"ref": "program", "dependsOn": [part["bom-ref"] for part in parts]},
        ] + [{"ref": part["bom-ref"], "dependsOn": []} for part in parts],
    }


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    build_dir, artifact_file, kind, output = sys.argv[1:]
    try:
        document = sbom(build_dir, artifact_file, kind)
    except LookupError as error:
        sys.exit(f"sbom.py: {error}")
    with open(output, "w", encoding="utf-8") as out:
        json.dump(document, out, indent=2, ensure_ascii=False)
        out.write("\n")
