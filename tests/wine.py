"""How the tests start wine: with the kernel's address-space randomization
off for it (setarch -R, which its children inherit).

Wine maps the page that Windows keeps at 0x7ffe0000, the shared user data,
at that fixed address as it starts. With randomization on, about one start
in 3,000 finds that address taken by a mapping the kernel placed at random;
wine then fails with STATUS_CONFLICTING_ADDRESSES before the program runs,
exits with status 1, and under WINEDEBUG=-all prints nothing: a run of
zorwol.exe that says nothing at all. With randomization off the mappings
land in the same places every time, clear of it.
"""

COMMAND = ["setarch", "-R", "wine"]
