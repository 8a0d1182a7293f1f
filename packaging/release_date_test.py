#!/usr/bin/env python3
"""Holds release_date.cmake, which reads the release date, to the calendar:
each day of it gives its seconds since 1970 and its changelog forms, as
Python's calendar has them; a text that is no such day stops the configure.

Usage: release_date_test.py CMAKE
"""

import datetime
import os
import subprocess
import sys
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "release_date.cmake")
CMAKE = "cmake"


def run(date):
    return subprocess.run([CMAKE, f"-DZORWOL_RELEASE_DATE={date}", "-P", SCRIPT],
                          capture_output=True, text=True)


class ReleaseDate(unittest.TestCase):
    def test_days_of_the_calendar(self):
        for date in ("2026-12-11", "1970-01-01", "2024-02-29", "2000-02-29", "2026-08-09",
                     "2026-03-01", "2027-12-31"):
            with self.subTest(date):
                result = run(date)
                self.assertEqual(result.returncode, 0, result.stderr)
                day = datetime.datetime.strptime(date, "%Y-%m-%d").replace(
                    tzinfo=datetime.timezone.utc)
                self.assertEqual(result.stderr.splitlines(), [
                    str(int(day.timestamp())),
                    day.strftime("%a, %d %b %Y 00:00:00 +0000"),
                    day.strftime("%a %b %d %Y")])

    def test_what_is_no_day_stops(self):
        for date in ("2026-02-31", "2023-02-29", "1900-02-29", "2026-04-31", "2026-13-01",
                     "2026-00-10", "2026-01-00", "2026-01-32", "2026-1-1", "11.12.2026", ""):
            with self.subTest(date):
                result = run(date)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("ZORWOL_RELEASE_DATE", result.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    CMAKE = sys.argv.pop(1)
    unittest.main(verbosity=2)
