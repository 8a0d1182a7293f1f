#!/usr/bin/env python3
"""Checks the SBOMs of a release folder made by packaging/release: each
artifact has one, which validates against CycloneDX 1.6 (validate.js, with
the CycloneDX project's library); its hashes are the artifact's and the
program's; its parts are the sections of the notices that the build made,
at the versions that dpkg-query gives here; and a broken SBOM, a version
missing or a purl that does not parse, fails validation. SHA256SUMS covers
every file of the folder, and sha256sum -c passes.

Usage: sbom_test.py DIST BUILD_ROOT

BUILD_ROOT holds the preset's build folders. NODE_PATH names the
node_modules that npm installed the validator's libraries into.
"""

import copy
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import artifacts  # noqa: E402
import formats  # noqa: E402
import sbom  # noqa: E402

DIST = BUILD_ROOT = None


def rows():
    return [(row.build, row.format, artifacts.file_name(row)) for row in artifacts.rows()]


def validate(*files):
    return subprocess.run(["node", os.path.join(HERE, "validate.js"), *files],
                          capture_output=True, text=True)


def hashes(data):
    return {h["alg"]: h["content"] for h in sbom.digests(data)}


def notice_sections(build):
    """(package, version, source, source version) of each section of the
    notices that the build made."""
    folder = os.path.join(BUILD_ROOT, build, "package")
    name = next(n for n in ("THIRD-PARTY-NOTICES", "THIRD-PARTY-NOTICES.txt")
                if os.path.exists(os.path.join(folder, n)))
    with open(os.path.join(folder, name), encoding="utf-8") as f:
        return set(re.findall(r"^(\S+) (\S+) \(source package (\S+) (\S+)\), from ",
                              f.read(), re.MULTILINE))


def debian_of(component):
    properties = {p["name"]: p["value"] for p in component.get("properties", [])}
    return tuple(properties[f"zorwol:debian:{key}"]
                 for key in ("package", "version", "source", "source-version"))


class Release(unittest.TestCase):
    def test_every_sbom_validates(self):
        files = [os.path.join(DIST, file + ".cdx.json") for _, _, file in rows()]
        result = validate(*files)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_each_sbom_is_its_artifact(self):
        for build, kind, file in rows():
            with self.subTest(file):
                with open(os.path.join(DIST, file + ".cdx.json"), encoding="utf-8") as f:
                    document = json.load(f)
                artifact = os.path.join(DIST, file)
                with open(artifact, "rb") as f:
                    data = f.read()
                zorwol = document["metadata"]["component"]
                self.assertEqual({h["alg"]: h["content"] for h in zorwol["hashes"]}, hashes(data))
                path, program = formats.load(kind).program(artifact)
                components = {c["bom-ref"]: c for c in document["components"]}
                self.assertEqual({h["alg"]: h["content"] for h in components["program"]["hashes"]},
                                 hashes(program))
                parts = [c for ref, c in components.items() if ref.startswith("part:")]
                # The notices' packages and versions, every one, and no other.
                self.assertEqual({debian_of(c) for c in parts}, notice_sections(build))
                for part in parts:
                    package, version, _, _ = debian_of(part)
                    installed = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                                               capture_output=True, text=True, check=True).stdout
                    self.assertEqual((part["version"], version), (installed, installed))
                    self.assertIn("@" + version.replace("+", "%2B") + "?", part["purl"])
                graph = {d["ref"]: d["dependsOn"] for d in document["dependencies"]}
                self.assertEqual(graph["zorwol"], ["program"])
                self.assertEqual(sorted(graph["program"]), sorted(c["bom-ref"] for c in parts))

    def test_a_broken_sbom_fails(self):
        _, _, file = rows()[0]
        with open(os.path.join(DIST, file + ".cdx.json"), encoding="utf-8") as f:
            document = json.load(f)
        no_version = copy.deepcopy(document)
        del no_version["components"][-1]["version"]
        bad_purl = copy.deepcopy(document)
        bad_purl["components"][-1]["purl"] = "debian/" + bad_purl["components"][-1]["name"]
        not_cyclonedx = copy.deepcopy(document)
        not_cyclonedx["components"][-1]["hashes"] = [{"alg": "SHA-512", "content": "xyz"}]
        for name, broken in (("no version", no_version), ("a bad purl", bad_purl),
                             ("a bad hash", not_cyclonedx)):
            with self.subTest(name), tempfile.NamedTemporaryFile("w", suffix=".json") as f:
                json.dump(broken, f)
                f.flush()
                result = validate(f.name)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("invalid", result.stdout)

    def test_sha256sums_covers_the_folder(self):
        with open(os.path.join(DIST, "SHA256SUMS"), encoding="utf-8") as f:
            listed = sorted(line.split("  ", 1)[1].rstrip("\n") for line in f)
        present = sorted(name for name in os.listdir(DIST)
                         if name not in ("SHA256SUMS", "SHA256SUMS.asc"))
        self.assertEqual(listed, present)
        for _, _, file in rows():
            self.assertIn(file, listed)
            self.assertIn(file + ".cdx.json", listed)
        subprocess.run(["sha256sum", "-c", "--quiet", "SHA256SUMS"], cwd=DIST, check=True)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    DIST, BUILD_ROOT = sys.argv[1:]
    del sys.argv[1:]
    unittest.main(verbosity=2)
