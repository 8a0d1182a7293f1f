"""How the Python tests and the bench start wine: through tests/wine, which
says why."""

import os

COMMAND = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine")]
