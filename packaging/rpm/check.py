"""The package test's check of an RPM: its fields, files and requirements,
and the program, which runs from the unpacked payload."""

import os
import re
import subprocess
import tempfile


def check(test, rpm, context):
    def query(*what):
        return subprocess.run(["rpm", "-qp", *what, rpm], capture_output=True, text=True,
                              check=True).stdout

    machine = re.match(r"zorwol-[^-]+-\d+\.(\w+)\.rpm$", os.path.basename(rpm))[1]
    test.assertEqual(query("--qf", "%{NAME} %{VERSION}-%{RELEASE} %{ARCH} %{LICENSE}"),
                     f"zorwol {context.version}-{context.revision} {machine} MIT")
    # Its changelog is the release's section of NEWS.
    test.assertIn(context.first_news, query("--changelog"))
    test.assertEqual(query("-l").split(), [
        "/usr/bin/zorwol", "/usr/share/licenses/zorwol/LICENSE",
        "/usr/share/licenses/zorwol/THIRD-PARTY-NOTICES", "/usr/share/man/man1/zorwol.1.gz"])
    # Nothing to require beyond what any rpm understands.
    test.assertEqual([r for r in query("-R").splitlines() if not r.startswith("rpmlib(")],
                     [])
    with tempfile.TemporaryDirectory() as root:
        payload = subprocess.run(["rpm2cpio", rpm], capture_output=True, check=True).stdout
        subprocess.run(["cpio", "-idm", "--quiet"], input=payload, cwd=root, check=True)
        line = context.version_line(os.path.join(root, "usr/bin/zorwol"), root)
    test.assertTrue(line.endswith(f"version {context.version}\n"), line)
