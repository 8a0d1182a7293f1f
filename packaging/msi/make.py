"""Makes the MSI from the zip's staged tree with msitools: wixl writes the
database from zorwol.wxs, msibuild adds the system PATH entry, which wixl
has no element for, and the actions that write and remove it. Every code
and time in it comes from the version, the files and the release's time,
so that every build of one commit gives the same bytes."""

import hashlib
import os
import subprocess
import tempfile
import time
import uuid
from xml.sax.saxutils import quoteattr

import formats

from . import PROGRAM

HERE = os.path.dirname(os.path.abspath(__file__))

# Windows Installer knows zorwol by this code in every version: a newer MSI
# replaces an older one, and an older one is refused, only where the codes
# are the same. A new code would install beside the old zorwol as another
# product, each with its own PATH entry and its own entry in Programs and
# Features. Never change it.
UPGRADE_CODE = uuid.UUID("4f7c2d0e-9a51-4b36-8e2f-6d1a0c7b3e95")
# The one component's code, which stays with the same files in the same
# folder.
COMPONENT_CODE = uuid.uuid5(UPGRADE_CODE, "component Program")


def codes(version, tree):
    """The product code, one for each version, so that the same version is
    installed again over itself and another replaces it; and the package
    code, one for each set of bytes installed."""
    files = hashlib.sha256()
    for name in sorted(os.listdir(tree)):
        with open(os.path.join(tree, name), "rb") as f:
            files.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    return (uuid.uuid5(UPGRADE_CODE, "product " + version),
            uuid.uuid5(UPGRADE_CODE, f"package {version} {files.hexdigest()}"))


def guid(code):
    return "{" + str(code).upper() + "}"


def stopped_clock(epoch):
    """The command that runs a program with the clock stopped at epoch, in a
    TZ=UTC0 environment: wixl and msibuild stamp the database with the
    clock's time. faketime -f, since its plain form lets the clock run on
    from that time, and a slow run was stamped a second later."""
    return ["faketime", "-f", time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(epoch))]


def file_elements(tree):
    """The component's File elements: every file of the zip's tree, the
    program its key."""
    elements = []
    for name in sorted(os.listdir(tree)):
        key = ' KeyPath="yes"' if name == PROGRAM else ""
        elements.append(f"            <File Id={quoteattr(name.replace('-', '_'))} "
                        f"Name={quoteattr(name)} Source={quoteattr(name)}{key}/>")
    return "\n".join(elements)


def make(tree, output, facts):
    product, package = codes(facts["version"], tree)
    publisher = facts["maintainer"].split(" <")[0]
    with open(os.path.join(HERE, "zorwol.wxs"), encoding="utf-8") as f:
        source = formats.fill(f.read(), {
            "product_code": guid(product), "version": facts["version"],
            "publisher": quoteattr(publisher)[1:-1], "upgrade_code": guid(UPGRADE_CODE),
            "summary": quoteattr(facts["summary"])[1:-1], "component_code": guid(COMPONENT_CODE),
            "files": file_elements(tree)})
    at = stopped_clock(facts["epoch"])
    with tempfile.TemporaryDirectory() as work:
        wxs = os.path.join(work, "zorwol.wxs")
        with open(wxs, "w", encoding="utf-8") as f:
            f.write(source)
        unsigned = os.path.join(work, "zorwol.msi")
        # wixl finds the files in the folder it runs in.
        subprocess.run(at + ["wixl", "--arch", "x64", "--output", unsigned, wxs], check=True,
                       capture_output=True, cwd=tree, env=dict(os.environ, TZ="UTC0"))
        subprocess.run(at + [
            "msibuild", unsigned, "-i", os.path.join(HERE, "environment.idt"),
            "-q", "INSERT INTO InstallExecuteSequence (Action, Sequence) "
                  "VALUES ('RemoveEnvironmentStrings', 3300)",
            "-q", "INSERT INTO InstallExecuteSequence (Action, Sequence) "
                  "VALUES ('WriteEnvironmentStrings', 5200)",
            "-s", "zorwol", publisher, "x64;1033", guid(package)],
            check=True, capture_output=True, env=dict(os.environ, TZ="UTC0"))
        os.replace(unsigned, output)
