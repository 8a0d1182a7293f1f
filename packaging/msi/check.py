"""The package test's check of the MSI: the zip's four files, byte for byte,
in zorwol's folder under Program Files; the code that upgrades keeps its
value; the system PATH entry and the actions that write and remove it; the
message that refuses an older zorwol; and codes that are the version's and
the files', never the clock's. The MSI is left in BUILD/shipped for the
test that installs it under wine."""

import os
import shutil
import subprocess
import tempfile
import time
import zipfile

from .make import stopped_clock


def table(msi, name):
    """The rows of one table, each a tuple of its columns."""
    text = subprocess.run(["msiinfo", "export", msi, name], capture_output=True, text=True,
                          check=True).stdout
    return [tuple(line.split("\t")) for line in text.splitlines()[3:]]


def check(test, msi, context):
    shipped = os.path.join(context.build, "shipped")
    zips = [name for name in os.listdir(os.path.dirname(msi)) if name.endswith(".zip")]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["msiextract", "-C", folder, msi], capture_output=True, check=True)
        installed = os.path.join(folder, "zorwol")
        test.assertEqual(os.listdir(folder), ["zorwol"])
        with zipfile.ZipFile(os.path.join(os.path.dirname(msi), zips[0])) as archive:
            test.assertEqual(sorted(os.listdir(installed)), sorted(archive.namelist()))
            for name in archive.namelist():
                with open(os.path.join(installed, name), "rb") as f:
                    test.assertEqual(f.read(), archive.read(name), name)
    test.assertEqual(table(msi, "Directory"), [
        ("INSTALLDIR", "ProgramFiles64Folder", "zorwol"),
        ("ProgramFiles64Folder", "TARGETDIR", "."),
        ("TARGETDIR", "", "SourceDir")])
    # The code that every zorwol MSI has had and must keep.
    upgrade_code = "{4F7C2D0E-9A51-4B36-8E2F-6D1A0C7B3E95}"
    test.assertEqual({row[0] for row in table(msi, "Upgrade")}, {upgrade_code})
    properties = dict(table(msi, "Property"))
    test.assertEqual(properties["UpgradeCode"].upper(), upgrade_code)
    test.assertEqual(properties["ProductName"], "zorwol")
    test.assertEqual(properties["ProductVersion"], context.version)
    test.assertEqual(properties["ALLUSERS"], "1")
    test.assertEqual(table(msi, "Environment"),
                     [("Path", "=-*PATH", "[~];[INSTALLDIR]", "Program")])
    sequence = {row[0]: int(row[2]) for row in table(msi, "InstallExecuteSequence")}
    test.assertLess(sequence["InstallInitialize"], sequence["RemoveEnvironmentStrings"])
    test.assertLess(sequence["RemoveEnvironmentStrings"], sequence["WriteEnvironmentStrings"])
    test.assertLess(sequence["WriteEnvironmentStrings"], sequence["InstallFinalize"])
    test.assertIn(("NOT WIX_DOWNGRADE_DETECTED",
                   "A newer version of zorwol is already installed. Uninstall it first to "
                   "install this one."), table(msi, "LaunchCondition"))
    summary = subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True,
                             check=True, env=dict(os.environ, TZ="UTC0")).stdout
    test.assertIn("Template: x64;1033\n", summary)
    epoch = context.facts["epoch"]
    released = time.asctime(time.gmtime(epoch))
    for stamp in ("Created", "Last saved"):
        test.assertIn(f"\n{stamp}: {released}\n", summary)
    # However long the makers take, their clock stays at the release's time.
    seen = subprocess.run(stopped_clock(epoch) + ["sh", "-c", "sleep 1.2; date +%s"],
                          capture_output=True, text=True, check=True,
                          env=dict(os.environ, TZ="UTC0")).stdout
    test.assertEqual(seen, f"{epoch}\n")
    os.makedirs(shipped, exist_ok=True)
    shutil.copy(msi, os.path.join(shipped, "zorwol.msi"))
