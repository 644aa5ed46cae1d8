#!/usr/bin/env python3
"""Writes the list of the program's functions and data that a start touches, in the order first
touched, for the linker to put side by side (cmake/startup_order.txt): the kernel maps a file's
pages 64 kB at a time around each one touched, so code spread over the whole program keeps the
whole program resident, where the same code side by side keeps a third of it.

It runs the program as the bench does, under valgrind's lackey, which logs every address
touched: zerariri /l on a real rida.ini, then the built-in start, each to its first frame and
through Right, Down, Right and Esc; then looks the addresses up among the symbols.

    startup_order.py ZERARIRI > cmake/startup_order.txt

Run it again after a change that renames or adds code on the way to the first frame; a name the
program no longer has is passed over by the linker, a new one is linked where it falls.
"""

import bisect
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
from bench import DOWN, ESC, RIGHT, Program, real_file  # noqa: E402

VALGRIND_BASE = 0x108000  # where valgrind loads a position-independent program
FUNCTION_TYPES = "tTwWi"
DATA_TYPES = "rRdDbBvVu"


def symbols(program):
    """(address, size, type, name) of the program's symbols, by address. A function of the C
    runtime's start files has no size: it reaches to the next symbol."""
    out = subprocess.run(["nm", "-S", "-n", "--defined-only", program], capture_output=True, text=True,
                         check=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) == 4:
            found.append((int(fields[0], 16), int(fields[1], 16), fields[2], fields[3]))
        elif len(fields) == 3 and fields[1] in FUNCTION_TYPES:
            found.append((int(fields[0], 16), 0, fields[1], fields[2]))
    for i, (address, size, kind, name) in enumerate(found):
        if size == 0 and i + 1 < len(found):
            found[i] = (address, found[i + 1][0] - address, kind, name)
    return sorted(s for s in found if s[1] > 0)


def entry_point(program):
    out = subprocess.run(["readelf", "-h", program], capture_output=True, text=True, check=True).stdout
    return next(int(line.split()[-1], 16) for line in out.splitlines() if "Entry point" in line)


def traced_session(program, args, cwd, env, log):
    """One start under lackey, to the first frame and through a few keys."""
    p = Program([shutil.which("valgrind"), "--tool=lackey", "--trace-mem=yes", f"--log-file={log}", program] + args,
                80, 25, cwd, env)
    p.wait_for(lambda s: s.text(17).startswith("     16|"), "first frame")
    p.settle(0.5)
    for key in (RIGHT, DOWN, RIGHT):
        os.write(p.fd, key)
        p.settle(0.5)
    p.leave(ESC)


def touched(log, syms, entry):
    """The symbols the log's addresses fall in, in the order first touched."""
    starts = [s[0] for s in syms]
    end = max(a + n for a, n, _, _ in syms)
    order, seen, entered = [], set(), False
    with open(log) as f:
        for line in f:
            if line.startswith("="):
                continue
            try:
                offset = int(line[3:].split(",")[0], 16) - VALGRIND_BASE
            except ValueError:
                continue
            if not 0 <= offset < end:
                continue
            entered = entered or offset == entry
            i = bisect.bisect_right(starts, offset) - 1
            if i < 0:
                continue
            address, size, kind, name = syms[i]
            if offset >= address + size or name in seen:
                continue
            is_code = line.startswith("I")
            if kind in (FUNCTION_TYPES if is_code else DATA_TYPES):
                seen.add(name)
                order.append((kind in FUNCTION_TYPES, name))
    if not entered:
        raise SystemExit(f"no address of the program's entry in {log}: valgrind loaded it elsewhere")
    return order


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    program = os.path.abspath(sys.argv[1])
    if shutil.which("valgrind") is None:
        raise SystemExit("valgrind is not installed (apt-get install valgrind)")
    bench.DEADLINE = 120  # valgrind is slow
    syms, entry = symbols(program), entry_point(program)
    cwd = tempfile.mkdtemp(prefix="zerariri-order-")
    env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin", "HOME": cwd}
    try:
        real_file(program, cwd, env)
        order = []
        for n, args in enumerate((["/l"], [])):
            log = os.path.join(cwd, f"trace.{n}")
            traced_session(program, args, cwd, env, log)
            order += [o for o in touched(log, syms, entry) if o not in order]
            os.remove(log)
    finally:
        shutil.rmtree(cwd)
    print("# The functions and data that a start of zerariri touches, in the order first touched:")
    print("# written by bench/startup_order.py, read by the linker (cmake/static_libraries.cmake).")
    for is_code in (True, False):
        for code, name in order:
            if code == is_code:
                print(name)


if __name__ == "__main__":
    sys.exit(main())
