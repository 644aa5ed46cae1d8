#!/usr/bin/env python3
"""Fails when a built file a player downloads has grown past its limit (bench/sizes.py).

    size_limit_test.py FILE
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "bench"))
from sizes import LIMITS, measure, over_limits  # noqa: E402


def main():
    path = sys.argv[1]
    name = os.path.basename(path)
    size, gzipped = measure(path)
    most, most_gzipped = LIMITS[name]
    problems = over_limits(name, size, gzipped)
    print(f"{name}: {size:,} bytes (limit {most:,}), {gzipped:,} gzipped" +
          (f" (limit {most_gzipped:,})" if most_gzipped else ""))
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
