"""The one rule for a test that cannot run where it is: it says why and is
skipped, with the status 77 that CTest counts as skipped; under CI=true,
where nothing may be skipped, it fails with the same reason."""

import os
import sys


def skip(reason):
    """Ends the test: skipped, or failed under CI=true."""
    under_ci = os.environ.get("CI") == "true"
    print(f"{'failed' if under_ci else 'skipped'}: {reason}", flush=True)
    sys.exit(1 if under_ci else 77)
