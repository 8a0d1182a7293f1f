#!/usr/bin/env python3
"""Checks packaging/repository on small packages made here, with a
throwaway key: the apt indexes verify with the keyring it publishes, each
RPM and repomd.xml with its armoured key; a second release joins the first,
a rerun changes nothing, and a release's file that differs from the one in
the repository is refused. Without a key, or with a release that fails its
SHA256SUMS, nothing is made. CI's repository stage installs from a real one
with apt and dnf.

Usage: repository_test.py

Skipped (tests/skip.py) where a tool is missing.
"""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from skip import skip  # noqa: E402
sys.path.insert(0, HERE)
import artifacts  # noqa: E402
import formats  # noqa: E402


def named(kind, version):
    """The file of the first row of that format, of that version and
    revision 1."""
    row = artifacts.select(kind=kind)[0]
    return row.file.replace("VERSION", version).replace("REVISION", "1")
REPOSITORY = os.path.join(HERE, "repository")
TOOLS = ("gpg", "gpgv", "dpkg-deb", "rpmbuild", "rpmsign", "apt-ftparchive", "createrepo_c")
URL = "https://zorwol.invalid/packages"


class Repository(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp()
        cls.home = os.path.join(cls.scratch, "gnupg")
        os.mkdir(cls.home, 0o700)
        cls.env = dict(os.environ, GNUPGHOME=cls.home, ZORWOL_SIGN_GPG_KEY="test@zorwol.invalid")
        subprocess.run(["gpg", "--batch", "--passphrase", "", "--quick-gen-key",
                        "zorwol test key <test@zorwol.invalid>", "rsa3072", "sign", "never"],
                       env=cls.env, check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["gpgconf", "--kill", "all"], env=cls.env, capture_output=True)
        shutil.rmtree(cls.scratch)

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=self.scratch)
        self.repo = os.path.join(self.folder, "repo")

    def release(self, version, deb_note="a wake-up\n", rpm_note="test package"):
        """A release folder with a .deb and an RPM of the table's first rows
        and a file that is neither, listed in its SHA256SUMS. The packages are the same
        bytes whenever they are made with the same notes."""
        stamped = dict(os.environ, SOURCE_DATE_EPOCH="1797000000")
        release = os.path.join(self.folder, f"dist-{version}")
        os.makedirs(release)
        tree = os.path.join(self.folder, f"deb-{version}")
        os.makedirs(os.path.join(tree, "DEBIAN"))
        os.makedirs(os.path.join(tree, "usr", "share", "zorwol"))
        with open(os.path.join(tree, "usr", "share", "zorwol", "note"), "w") as f:
            f.write(deb_note)
        with open(os.path.join(tree, "DEBIAN", "control"), "w") as f:
            architecture = formats.load("deb").architecture(named("deb", version))
            f.write(f"Package: zorwol\nVersion: {version}-1\nArchitecture: {architecture}\n"
                    "Maintainer: zorwol <test@zorwol.invalid>\nDescription: test package\n")
        subprocess.run(["dpkg-deb", "--root-owner-group", "-b", tree,
                        os.path.join(release, named("deb", version))],
                       check=True, capture_output=True, env=stamped)
        recipe = os.path.join(self.folder, f"zorwol-{version}.rpmbuild")
        with open(recipe, "w") as f:
            f.write(f"Name: zorwol\nVersion: {version}\nRelease: 1\nSummary: test package\n"
                    f"License: MIT\n%description\n{rpm_note}\n%files\n")
        machine = formats.load("rpm").machine(named("rpm", version))
        subprocess.run(["rpmbuild", "-bb", "--target", machine, "--define",
                        f"_topdir {self.folder}/rpmbuild", "--define", f"_rpmdir {release}",
                        "--define", "_build_name_fmt %{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm",
                        "--define", "use_source_date_epoch_as_buildtime 1",
                        "--define", "_buildhost zorwol.invalid",
                        recipe], check=True, capture_output=True, env=stamped)
        with open(os.path.join(release, named("zip", version)), "wb") as f:
            f.write(b"not a package\n")
        subprocess.run("sha256sum -- * >SHA256SUMS", shell=True, cwd=release, check=True)
        return release

    def add(self, release, env=None, url=URL):
        return subprocess.run([sys.executable, REPOSITORY, self.repo, "--url", url,
                               "--release", release], env=env or self.env,
                              capture_output=True, text=True)

    def path(self, *parts):
        return os.path.join(self.repo, *parts)

    def read(self, *parts):
        with open(self.path(*parts), encoding="utf-8") as f:
            return f.read()

    def tree(self, dated=True):
        """Every file of the repository with its bytes; without the tops of
        the indexes, which carry the time they were signed, unless dated."""
        found = {}
        tops = ("Release", "InRelease", "Release.gpg", "repomd.xml", "repomd.xml.asc")
        for folder, _, names in os.walk(self.repo):
            for name in names:
                if dated or not name.endswith(tops):
                    with open(os.path.join(folder, name), "rb") as f:
                        found[os.path.relpath(os.path.join(folder, name), self.repo)] = f.read()
        return found

    def test_two_releases_signed_and_published(self):
        first = self.add(self.release("9.9"))
        self.assertEqual(first.returncode, 0, first.stderr)
        second = self.add(self.release("9.10"))
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn(f"added {named('deb', '9.10')}", second.stdout)
        self.assertIn(f"added {named('rpm', '9.10')}, signed", second.stdout)

        self.assertEqual(self.read("zorwol.sources"),
                         f"Types: deb\nURIs: {URL}/apt\nSuites: stable\nComponents: main\n"
                         "Signed-By: /usr/share/keyrings/zorwol-archive-keyring.gpg\n")
        repo = self.read("zorwol.repo")
        for line in (f"baseurl={URL}/rpm", "gpgcheck=1", "repo_gpgcheck=1",
                     f"gpgkey={URL}/zorwol.asc"):
            self.assertIn(line + "\n", repo)
        readme = self.read("README.txt")
        self.assertIn(f"curl -fsSLo /etc/yum.repos.d/zorwol.repo {URL}/zorwol.repo\n", readme)
        self.assertNotIn("@URL@", readme)

        # apt: both versions indexed, the indexes signed with the published keyring.
        keyring = self.path("zorwol-archive-keyring.gpg")
        dists = self.path("apt", "dists", "stable")
        for signed in (["InRelease"], ["Release.gpg", "Release"]):
            verified = subprocess.run(["gpgv", "--keyring", keyring, *signed], cwd=dists,
                                      capture_output=True, text=True)
            self.assertEqual(verified.returncode, 0, verified.stderr)
        release = self.read("apt", "dists", "stable", "Release")
        self.assertIn("Origin: zorwol\n", release)
        self.assertIn("Suite: stable\n", release)
        architecture = formats.load("deb").architecture(named("deb", "9.9"))
        self.assertIn(f" main/binary-{architecture}/Packages.gz\n", release)
        packages = self.read("apt", "dists", "stable", "main", f"binary-{architecture}",
                             "Packages")
        self.assertIn(f"Filename: pool/main/z/zorwol/{named('deb', '9.9')}\n", packages)
        self.assertIn("Version: 9.10-1\n", packages)

        # dnf: each RPM signed, repomd.xml signed, both versions indexed.
        rpmdb = os.path.join(self.folder, "rpmdb")
        subprocess.run(["rpm", "--dbpath", rpmdb, "--import", self.path("zorwol.asc")],
                       check=True, capture_output=True)
        for version in ("9.9", "9.10"):
            checked = subprocess.run(["rpm", "--dbpath", rpmdb, "--checksig",
                                      self.path("rpm", named("rpm", version))],
                                     capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
            self.assertIn("signatures OK", checked.stdout)
        repodata = self.path("rpm", "repodata")
        verified = subprocess.run(["gpgv", "--keyring", keyring, "repomd.xml.asc", "repomd.xml"],
                                  cwd=repodata, capture_output=True, text=True)
        self.assertEqual(verified.returncode, 0, verified.stderr)
        primary = [name for name in os.listdir(repodata) if name.endswith("primary.xml.gz")]
        self.assertEqual(len(primary), 1, os.listdir(repodata))
        with gzip.open(os.path.join(repodata, primary[0]), "rt") as f:
            listed = f.read()
        for version in ("9.9", "9.10"):
            self.assertIn(f'ver="{version}" rel="1"', listed)
        self.assertNotIn(".zip", str(self.tree().keys()))

        # Once more with the same release: nothing is added, and nothing
        # moves but the tops of the indexes.
        names, before = sorted(self.tree()), self.tree(dated=False)
        again = self.add(os.path.join(self.folder, "dist-9.10"))
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertNotIn("added", again.stdout)
        self.assertEqual(sorted(self.tree()), names)
        self.assertEqual(self.tree(dated=False), before)

    def test_a_changed_package_of_the_same_name_is_refused(self):
        self.assertEqual(self.add(self.release("9.9")).returncode, 0)
        before = self.tree(dated=False)
        same = self.add(self.release_elsewhere("9.9"))
        self.assertEqual((same.returncode, same.stdout.count("added")), (0, 0), same.stderr)
        for changed, name in (({"deb_note": "another wake-up\n"}, named("deb", "9.9")),
                              ({"rpm_note": "another package"}, named("rpm", "9.9"))):
            with self.subTest(name):
                refused = self.add(self.release_elsewhere("9.9", **changed))
                self.assertEqual(refused.returncode, 1)
                self.assertIn(f"{name} is there already, and is another package",
                              refused.stderr)
        self.assertEqual(self.tree(dated=False), before)

    def release_elsewhere(self, version, **notes):
        """The same version's release made again in another folder."""
        kept, self.folder = self.folder, tempfile.mkdtemp(dir=self.scratch)
        try:
            return self.release(version, **notes)
        finally:
            self.folder = kept

    def test_nothing_is_made_without_a_key_or_from_a_damaged_release(self):
        release = self.release("9.9")
        without = dict(self.env)
        del without["ZORWOL_SIGN_GPG_KEY"]
        unknown = dict(self.env, ZORWOL_SIGN_GPG_KEY="nobody@zorwol.invalid")
        for env, said in ((without, "ZORWOL_SIGN_GPG_KEY names no key"),
                          (unknown, "0 secret keys")):
            refused = self.add(release, env=env)
            self.assertEqual(refused.returncode, 1)
            self.assertIn(said, refused.stderr)
        with open(os.path.join(release, named("deb", "9.9")), "ab") as f:
            f.write(b"\0")
        refused = self.add(release)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(f"{named('deb', '9.9')}: FAILED", refused.stderr)
        self.assertFalse(os.path.exists(self.repo))


if __name__ == "__main__":
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        skip(f"no {', '.join(missing)}, so no repository was made")
    unittest.main(verbosity=2)
