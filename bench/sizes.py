"""The size limits of the files a player downloads, and of the answer to a marker move, with the
files' measure: read by the bench, which prints each figure beside its limit, and by the tests
that fail when a build passes one."""

import gzip

KB = 1000

# file name: (most bytes, most bytes gzipped or None)
LIMITS = {
    "zerariri.exe": (500 * KB, None),  # stripped, as the release zip holds it
    "zerariri.html": (400 * KB, 160 * KB),
}

# The most bytes that the answer to Right on the table may take on xterm-256color: the marker
# taken away, the cursor moved, the marker put back. It is what the editor sends most often,
# and over a slow link the time a key takes.
MOVE_BYTES = 10


def measure(path):
    """The file's bytes, and its bytes gzipped at the highest level, as a server would send it."""
    with open(path, "rb") as f:
        data = f.read()
    return len(data), len(gzip.compress(data, 9))


def over_limits(name, size, gzipped):
    """What of the file's measure passes its limits, as lines; none when it keeps them."""
    most, most_gzipped = LIMITS[name]
    problems = []
    if size > most:
        problems.append(f"{name} is {size:,} bytes, more than its {most:,}")
    if most_gzipped is not None and gzipped > most_gzipped:
        problems.append(f"{name} is {gzipped:,} bytes gzipped, more than its {most_gzipped:,}")
    return problems
