"""Makes an RPM from its staged tree with rpmbuild and zorwol.rpm.in, its
manual page compressed, the same bytes on every build of one commit:
SOURCE_DATE_EPOCH for every time, a fixed build host, the payload
compressed alike."""

import os
import subprocess
import tempfile

import formats

HERE = os.path.dirname(os.path.abspath(__file__))


def make(tree, output, facts):
    page = os.path.join(tree, "usr/share/man/man1/zorwol.1")
    if os.path.exists(page):
        formats.gzip_file(page, facts["epoch"])
    # Debian's summary begins in lower case, RPM's with a capital.
    summary = facts["summary"][:1].upper() + facts["summary"][1:]
    values = dict(facts, summary=summary, staged=tree)
    with open(os.path.join(HERE, "zorwol.rpm.in"), encoding="utf-8") as f:
        recipe = formats.fill(f.read(), values)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "zorwol.rpm"), "w", encoding="utf-8") as f:
            f.write(recipe)
        subprocess.run([
            facts["rpmbuild"], "-bb", "--quiet", "--target", facts["rpm_machine"] + "-linux",
            "--define", f"_topdir {work}",
            "--define", f"_rpmdir {os.path.dirname(os.path.abspath(output))}",
            "--define", f"_rpmfilename {os.path.basename(output)}",
            "--define", "_buildhost reproducible",
            "--define", "use_source_date_epoch_as_buildtime 1",
            "--define", "clamp_mtime_to_source_date_epoch 1",
            "--define", "_build_id_links none",
            "--define", "debug_package %{nil}",
            "--define", "__os_install_post %{nil}",
            "--define", "_binary_payload w9.gzdio",
            os.path.join(work, "zorwol.rpm")], check=True)
