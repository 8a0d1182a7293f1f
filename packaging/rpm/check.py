"""The package test's check of an RPM: its fields, files and requirements."""

import os
import subprocess

from . import machine


def check(test, rpm, context):
    def query(*what):
        return subprocess.run(["rpm", "-qp", *what, rpm], capture_output=True, text=True,
                              check=True).stdout

    test.assertEqual(query("--qf", "%{NAME} %{VERSION}-%{RELEASE} %{ARCH} %{LICENSE}"),
                     f"zorwol {context.version}-{context.revision} "
                     f"{machine(os.path.basename(rpm))} MIT")
    # Its changelog is the release's section of NEWS.
    test.assertIn(context.first_news, query("--changelog"))
    test.assertEqual(query("-l").split(), [
        "/usr/bin/zorwol", "/usr/share/licenses/zorwol/LICENSE",
        "/usr/share/licenses/zorwol/THIRD-PARTY-NOTICES", "/usr/share/man/man1/zorwol.1.gz"])
    # Nothing to require beyond what any rpm understands.
    test.assertEqual([r for r in query("-R").splitlines() if not r.startswith("rpmlib(")],
                     [])
