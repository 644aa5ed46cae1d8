#!/usr/bin/env python3
"""Runs zerariri on pseudo-terminals as a user would and prints medians of how fast it starts,
answers keys, saves and leaves, what it sends to the terminal and what it costs the machine,
beside the same figures for a floor: a trivial curses program that draws one frame and ends.
In the same interleaved rounds it starts a bare cat of zerariri's first frame and the terminal
programs a user might pick instead (hexedit, less, nano, vim: those installed), and prints
their first frame, its bytes, the answer to one Right arrow and their memory beside zerariri's.
Among them the editor started as a modder starts it, with /l on a real rida.ini, beside hexedit
on the same file. Last it times --import of the widest CSVs the import reads, and their memory,
and prints the sizes of the Windows exe and the web page beside their limits (bench/sizes.py).

    bench.py EDITOR FLOOR [--runs N] [--exe ZERARIRI.EXE] [--page ZERARIRI.HTML]
"""

import argparse
import copy
import fcntl
import os
import pty
import random
import select
import shutil
import signal
import statistics
import subprocess
import struct
import sys
import tempfile
import termios
import time

from sizes import LIMITS, MOVE_BYTES, measure, over_limits
from vt import Screen

RIGHT, DOWN, ESC = b"\x1bOC", b"\x1bOB", b"\x1b"  # arrows as sent in application cursor mode
PLAIN_RIGHT = b"\x1b[C"  # and otherwise
DEADLINE = 10.0  # seconds for anything expected to show up
QUIET = 0.03  # no output for this long: the program has sent all it had
IDLE_SECONDS = 5.0
IDLE_COUNT = 3  # of each program, idle at the same time
PROMPT_ROW = 23  # of an 80x25 screen
FILE_SIZE = 1856
GOLD_OF_ENTRY_1 = 20  # byte offset of the first province's gold in the file

HELP_RUNS = 101  # starts of each program for the CPU time of a help text
WIDE_COLUMNS = 262141  # the widest header within the import's 1 MiB limit, with headings of one kanji
WIDE_RUNS = 5

# The peers, each with what it is shown, the keys that end it and the key whose answer is counted.
PEERS = [
    ("hexedit", ["hexedit", "rida.ini"], b"\x18"),
    ("less", ["less", "frame.txt"], b"q"),
    ("nano", ["nano", "frame.txt"], b"\x18"),
    ("vim -u NONE", ["vim", "-u", "NONE", "frame.txt"], b"\x1b:q!\r"),
]

running = []  # pids of the programs this run started and has not reaped yet


class Program:
    """One program on a pseudo-terminal of its own, with a model of what the terminal shows."""

    def __init__(self, argv, cols, rows, cwd, env):
        self.screen = Screen(cols, rows)
        self.received = 0
        self.chunks = []  # all that arrived, as it came
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        running.append(self.pid)

    def _read(self, timeout):
        """Reads whatever is waiting, without looking at it, and returns the time of the last read;
        None when nothing came within timeout. Parsing only once the terminal is drained keeps the
        time stamps close to when the bytes were sent."""
        chunks, last = [], None
        while select.select([self.fd], [], [], timeout)[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:  # EIO: every holder of the terminal has closed it
                data = b""
            if not data:
                if not chunks:
                    raise EOFError
                break  # what came before the end still counts
            last = time.monotonic()
            chunks.append(data)
            timeout = 0
        data = b"".join(chunks)
        self.chunks.append(data)
        self.received += len(data)
        self.screen.feed(data)
        return last

    def wait_for(self, shown, what):
        """Reads until shown(screen) holds; returns the time of the read that made it so."""
        deadline = time.monotonic() + DEADLINE
        last = time.monotonic()
        while not shown(self.screen):
            remaining = deadline - time.monotonic()
            last = self._read(remaining) if remaining > 0 else None
            if last is None:
                raise AssertionError(f"no {what} within {DEADLINE} s; the screen was:\n" +
                                     "\n".join(self.screen.lines()))
        return last

    def settle(self, quiet=QUIET):
        while self._read(quiet) is not None:
            pass

    def press(self, keys, shown, what):
        """Sends keys and waits until shown(screen); returns the bytes the answer took and its time."""
        self.settle()
        if shown(self.screen):
            raise AssertionError(f"{what} before the key was sent")
        before = self.received
        sent = time.monotonic()
        os.write(self.fd, keys)
        done = self.wait_for(shown, what)
        self.settle()
        return self.received - before, done - sent

    def kill(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        running.remove(self.pid)
        os.close(self.fd)

    def cpu_ms(self):
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1e6

    def peak_rss_mb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        raise AssertionError("no VmHWM in /proc")

    def resident_kb(self):
        """kB resident by what is mapped: each file by its name, the heap, the stack, and the
        other anonymous memory together."""
        found = {}
        name = None
        with open(f"/proc/{self.pid}/smaps") as f:
            for line in f:
                fields = line.split()
                if not fields[0].endswith(":"):
                    name = os.path.basename(fields[5]) if len(fields) > 5 else "anonymous"
                    name = "anonymous" if name in ("[vvar]", "[vvar_vclock]", "[vdso]") else name
                elif fields[0] == "Rss:":
                    found[name] = found.get(name, 0) + int(fields[1])
        return found

    def leave(self, keys=ESC):
        """Sends the keys that end the program; returns the time until it has left the alternate
        screen (zerariri then reads and drops what the terminal gets for a moment more, so that the
        rest of a paste a slow link split after its Esc cannot reach the shell), and waits for
        its end."""
        self.settle()
        sent = time.monotonic()
        before = self.received
        os.write(self.fd, keys)
        left = None
        try:
            while left is None and time.monotonic() < sent + DEADLINE:
                at = self._read(DEADLINE)
                if at is not None and b"\x1b[?1049l" in b"".join(self.chunks)[before - self.received:]:
                    left = at
        except EOFError:
            left = time.monotonic()
        self.wait_end(sent)
        return left - sent

    def wait_end(self, since):
        """Reads until the program has ended and reaps it; returns the time since since."""
        deadline = since + DEADLINE
        try:
            while self._read(max(deadline - time.monotonic(), 0)) is not None:
                pass
            raise AssertionError(f"still running {DEADLINE} s after it was told to end")
        except EOFError:
            pass
        _, status = os.waitpid(self.pid, 0)
        ended = time.monotonic()
        running.remove(self.pid)
        os.close(self.fd)
        if status != 0:
            raise AssertionError(f"{self.pid} ended with status {status:#x}")
        return ended - since


def cell(screen, col, row):
    return screen.cells[row][col]


def with_marker(cells, col, row, mark):
    changed = copy.deepcopy(cells)
    changed[row][col] = mark
    return changed


def first_frame(program, reference):
    """Waits for the whole first frame; returns its time from the start and its bytes."""
    done = program.wait_for(lambda s: s.cells == reference, "first frame")
    program.settle()
    return done - program.started, program.received


def editor_session(editor, cwd, env, reference, fig):
    """Start, marker move, edit, save and Esc on 80x25."""
    p = Program([editor], 80, 25, cwd, env)
    ms, size = first_frame(p, reference)
    fig["frame_ms"].append(ms * 1000)
    fig["frame_bytes"].append(size)

    moved = with_marker(with_marker(p.screen.cells, 8, 2, " "), 18, 2, ">")
    size, _ = p.press(RIGHT, lambda s: s.cells == moved, "marker on the gold of entry 1")
    fig["move_bytes"].append(size)

    words = WORDS[env["LANG"].startswith("en")]
    p.press(b" ", lambda s: words["prompt"] in s.text(PROMPT_ROW), "number prompt")
    p.press(b"77", lambda s: "->77" in s.text(PROMPT_ROW), "typed 77")
    size, _ = p.press(b"\r", lambda s: "".join(s.cells[2][18:22]) == "> 77" and
                      words["prompt"] not in s.text(PROMPT_ROW), "entry 1 redrawn with gold 77")
    fig["edit_bytes"].append(size)

    p.press(b"s", lambda s: words["question"] in s.text(PROMPT_ROW), "overwrite question")
    _, seconds = p.press(b"1", lambda s: words["saved"] in s.text(PROMPT_ROW), "saved message")
    fig["save_ms"].append(seconds * 1000)
    shown_from = p.cpu_ms()
    p.wait_for(lambda s: words["saved"] not in s.text(PROMPT_ROW), "saved message erased")
    fig["save_cpu_ms"].append(p.cpu_ms() - shown_from)
    with open(os.path.join(cwd, "rida.ini"), "rb") as f:
        data = f.read()
    if len(data) != FILE_SIZE or int.from_bytes(data[GOLD_OF_ENTRY_1:GOLD_OF_ENTRY_1 + 2], "little") != 77:
        raise AssertionError("rida.ini does not hold the edit")

    fig["rss_mb"].append(p.peak_rss_mb())
    fig["esc_ms"].append(p.leave() * 1000)


def scroll_session(editor, cwd, env, fig):
    """On 80x15 only entries 1-11 fit: Down from the 11th scrolls the table by one row."""
    p = Program([editor], 80, 15, cwd, env)
    p.wait_for(lambda s: s.text(12).startswith("     11|") and cell(s, 8, 2) == ">", "first frame on 80x15")
    for row in range(3, 13):
        p.press(DOWN, lambda s, row=row: cell(s, 8, row) == ">", f"marker on row {row}")
    before = with_marker(p.screen.cells, 8, 12, " ")
    size, _ = p.press(DOWN, lambda s: s.cells[2:12] == before[3:13] and s.text(12).startswith("     12|") and
                      cell(s, 8, 12) == ">" and s.text(13).strip() == "", "entry 12 scrolled in")
    fig["scroll_bytes"].append(size)
    p.leave()


def floor_session(floor, cwd, env, reference, fig):
    p = Program([floor], 80, 25, cwd, env)
    ms, size = first_frame(p, reference)
    fig["frame_ms"].append(ms * 1000)
    fig["frame_bytes"].append(size)
    fig["rss_mb"].append(p.peak_rss_mb())
    fig["esc_ms"].append(p.leave() * 1000)


def reference_frame(argv, cwd, env, shown=lambda s: s.text(17).startswith("     16|") and cell(s, 8, 2) == ">",
                    keys=ESC):
    """What the first frame looks like, from a run that is given all the time it needs, and
    the bytes it took."""
    p = Program(argv, 80, 25, cwd, env)
    try:
        p.wait_for(shown, "first frame")
        p.settle(0.3)
    except (AssertionError, EOFError):
        p.kill()
        raise
    reference = copy.deepcopy(p.screen.cells)
    sent = b"".join(p.chunks)
    p.leave(keys)
    return reference, sent


def peer_session(argv, cwd, env, reference, keys, fig):
    """First frame, one Right arrow and memory of a program another user might pick."""
    p = Program(argv, 80, 25, cwd, env)
    try:
        ms, size = first_frame(p, reference)
        fig["frame_ms"].append(ms * 1000)
        fig["frame_bytes"].append(size)
        before = (copy.deepcopy(p.screen.cells), p.screen.x, p.screen.y)
        size, _ = p.press(RIGHT if p.screen.app_cursor else PLAIN_RIGHT,
                          lambda s: (s.cells, s.x, s.y) != before, "an answer to Right")
        fig["move_bytes"].append(size)
        fig["rss_mb"].append(p.peak_rss_mb())
        fig.setdefault("resident_kb", []).append(p.resident_kb())
        p.leave(keys)
    except (AssertionError, EOFError):
        if p.pid in running:
            p.kill()
        raise


def cat_session(cwd, env, reference, fig):
    """A bare cat of the editor's first frame: what starting a process and sending it costs."""
    p = Program([shutil.which("cat", path=env["PATH"]), "frame.bin"], 80, 25, cwd, env)
    done = p.wait_for(lambda s: s.cells == reference, "the frame")
    fig["frame_ms"].append((done - p.started) * 1000)
    p.wait_end(time.monotonic())
    fig["frame_bytes"].append(p.received)


def help_cpu_ms(argv, env):
    """Processor time, user and system, of a program that prints its help and ends."""
    with open(os.devnull, "wb") as null:
        actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)]
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
        _, _, usage = os.wait4(pid, 0)
    return (usage.ru_utime + usage.ru_stime) * 1000


def idle(argvs, cwd, env, count):
    """CPU time of programs left alone on their first screen; all of them wait at once."""
    programs = [(name, Program(argv, 80, 25, cwd, env)) for name, argv in argvs for _ in range(count)]
    for _, p in programs:
        p.wait_for(lambda s: cell(s, 8, 2) == ">", "first frame")
        p.settle()
    start = [p.cpu_ms() for _, p in programs]
    time.sleep(IDLE_SECONDS)
    result = {name: [] for name, _ in argvs}
    for (name, p), cpu in zip(programs, start):
        result[name].append(p.cpu_ms() - cpu)
        p.leave()
    return result


FIGURES = [
    # key, label, format, target as a test of (zerariri, floor), target as text
    ("frame_ms", "start to first full frame (ms)", "{:.1f}", lambda v, f: v < 10 and v <= 1.5 * f,
     "< 10, ≤ 1.5× floor"),
    ("frame_bytes", "first full frame (bytes)", "{:.0f}", None, ""),
    ("move_bytes", "marker move, Right (bytes)", "{:.0f}", lambda v, f: v <= MOVE_BYTES, f"≤ {MOVE_BYTES}"),
    ("scroll_bytes", "scroll step on 80×15 (bytes)", "{:.0f}", lambda v, f: v <= 160, "≤ 160"),
    ("edit_bytes", "row redraw after an edit (bytes)", "{:.0f}", None, ""),
    ("esc_ms", "lone Esc to exit (ms)", "{:.1f}", lambda v, f: v < 50, "< 50"),
    ("idle_cpu_ms", "CPU idle on the table for 5 s (ms)", "{:.2f}", lambda v, f: v < 10, "< 10"),
    ("save_cpu_ms", "CPU while the save message shows (ms)", "{:.2f}", None, ""),
    ("save_ms", "save (s, 1) to message, with sync (ms)", "{:.1f}", None, ""),
    ("rss_mb", "peak memory, RSS (MB)", "{:.1f}", lambda v, f: v <= 3, "≤ 3"),
]


def table(editor_fig, floor_fig, runs):
    lines = [f"Medians of {runs} runs (idle: of {IDLE_COUNT}), zerariri beside the floor.", "",
             "| figure | zerariri | floor | ratio | target | verdict |", "|---|--:|--:|--:|---|---|"]
    for key, label, fmt, meets, target in FIGURES:
        value = statistics.median(editor_fig[key])
        base = statistics.median(floor_fig[key]) if floor_fig.get(key) else None
        verdict = "" if meets is None else ("met" if meets(value, base) else "MISSED")
        floor_text = fmt.format(base) if base is not None else "—"
        ratio = f"{value / base:.2f}" if base else "—"
        lines.append(f"| {label} | {fmt.format(value)} | {floor_text} | {ratio} | {target} | {verdict} |")
    return "\n".join(lines)


def why(error):
    """The first line of what made a peer fail; an EOFError says nothing of itself."""
    lines = str(error).splitlines()
    return lines[0].split("; the screen was")[0] if lines else "it ended on its own"


def median_text(values, fmt):
    return fmt.format(statistics.median(values)) if values else "—"


def side_by_side(rows, help_cpu, notes):
    """rows: (name, figures) in the order shown; cat's first frame is the unit of the ratios."""
    cat_ms = statistics.median(rows[0][1]["frame_ms"])
    lines = ["The same rounds, beside a bare cat of zerariri's first frame and the peers.", "",
             "| program | first full frame (ms) | × cat | frame (bytes) | answer to Right (bytes) | peak RSS (MB) |",
             "|---|--:|--:|--:|--:|--:|"]
    for name, fig in rows:
        ms = statistics.median(fig["frame_ms"])
        lines.append(f"| {name} | {ms:.1f} | {ms / cat_ms:.2f} | {median_text(fig['frame_bytes'], '{:.0f}')} | "
                     f"{median_text(fig['move_bytes'], '{:.0f}')} | {median_text(fig['rss_mb'], '{:.2f}')} |")
    lines += ["", f"Processor time of a help text, medians of {HELP_RUNS} starts each:", ""]
    lines += [f"- {name}: {statistics.median(ms):.2f} ms" for name, ms in help_cpu.items()]

    figures = dict(rows)
    editor_ms = statistics.median(figures["zerariri"]["frame_ms"])
    load_ms = statistics.median(figures["zerariri /l"]["frame_ms"])
    checks = [("first full frame ≤ 1.0× cat", editor_ms / cat_ms, 1.0),
              ("first full frame with /l on a real file ≤ 1.0× cat", load_ms / cat_ms, 1.0),
              (f"answer to Right ≤ {MOVE_BYTES} bytes", statistics.median(figures["zerariri"]["move_bytes"]) / MOVE_BYTES,
               1.0)]
    if "hexedit" in figures:
        checks.append(("first full frame ≤ 1.05× hexedit's",
                       editor_ms / statistics.median(figures["hexedit"]["frame_ms"]), 1.05))
        checks.append(("peak RSS with /l ≤ hexedit's on the same file",
                       statistics.median(figures["zerariri /l"]["rss_mb"]) /
                       statistics.median(figures["hexedit"]["rss_mb"]), 1.0))
    if "hexedit --help" in help_cpu:
        checks.append(("zerariri /? ≤ 1.2× hexedit --help in processor time",
                       statistics.median(help_cpu["zerariri /?"]) / statistics.median(help_cpu["hexedit --help"]),
                       1.2))
    lines += [""] + [f"- {what}: {ratio:.2f}, {'met' if ratio <= limit else 'MISSED'}" for what, ratio, limit in checks]
    lines += [f"- {note}" for note in notes]
    return "\n".join(lines)


def resident_table(rows):
    """Where the pages of each program's peak went, by what is mapped (medians, kB)."""
    rows = [(name, fig["resident_kb"]) for name, fig in rows if fig.get("resident_kb")]
    names = sorted({m for _, runs in rows for run in runs for m in run},
                   key=lambda m: -max(statistics.median([run.get(m, 0) for run in runs]) for _, runs in rows))
    lines = ["Resident after the first frame and Right (kB, medians), by what is mapped:", "",
             "| mapping | " + " | ".join(name for name, _ in rows) + " |", "|---|" + "--:|" * len(rows)]
    for m in names + ["all"]:
        cells = []
        for _, runs in rows:
            value = statistics.median([sum(run.values()) if m == "all" else run.get(m, 0) for run in runs])
            cells.append(f"{value:.0f}" if value else "—")
        lines.append(f"| {m} | " + " | ".join(cells) + " |")
    return "\n".join(lines)


def wide_header(editor, cwd, env):
    """Seconds (medians of WIDE_RUNS), peak memory and lines on standard error of --import for the
    widest CSVs the import reads: a header of WIDE_COLUMNS columns that fails (a known heading over
    and over), one that imports (unknown headings, each ignored), and a million columns without a
    heading; beside them a CSV of one row, whose memory is the floor. Each heading is looked up once
    and no field is kept, so time grows with the header and memory hardly at all; each kind of
    problem or note is one line, with a count."""
    csvs = {"one row (the floor)": "国番号,金\n1,42\n",
            f"fails (金 given {WIDE_COLUMNS - 1:,} times)": "国番号" + ",金" * (WIDE_COLUMNS - 1) + "\n",
            f"imports ({WIDE_COLUMNS - 1:,} unknown headings 注)": "国番号" + ",注" * (WIDE_COLUMNS - 1) + "\n",
            "imports (1,000,000 fields without a heading)": "国番号" + "," * 1000000 + "\n"}
    # The peak memory of the import alone: GNU time forks it from a process of its own size, where
    # a child of this one would count this interpreter's pages too.
    gnu_time = shutil.which("time", path="/usr/bin:/bin")
    out = {}
    for what, csv in csvs.items():
        path = os.path.join(cwd, "wide.csv")
        with open(path, "w", encoding="utf-8") as f:
            f.write(csv)
        size = os.path.getsize(path)
        times, peaks, lines = [], [], 0
        for _ in range(WIDE_RUNS):
            measure = [gnu_time, "-f", "%M", "-o", os.path.join(cwd, "peak")] if gnu_time else []
            started = time.monotonic()
            r = subprocess.run(measure + [editor, "--import", path, os.path.join(cwd, "wide.ini")], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            times.append(time.monotonic() - started)
            lines = r.stderr.count(b"\n")
            if gnu_time:
                with open(os.path.join(cwd, "peak")) as f:
                    peaks.append(int(f.read().split()[-1]) / 1024)
        out[what] = (size, statistics.median(times), statistics.median(peaks) if peaks else None, lines)
    return out


def wide_table(figures):
    lines = [f"--import of the widest CSVs, medians of {WIDE_RUNS} (target: < 1 s, a few MB over the floor):", "",
             "| CSV | bytes | lines on standard error | peak RSS (MB) | seconds | verdict |",
             "|---|--:|--:|--:|--:|---|"]
    peaks = [peak for _, _, peak, _ in figures.values() if peak is not None]
    floor = min(peaks) if peaks else None
    for what, (size, seconds, peak, count) in figures.items():
        met = seconds < 1 and (peak is None or peak < floor + 8)
        shown = "—" if peak is None else f"{peak:.1f}"
        lines.append(f"| {what} | {size:,} | {count:,} | {shown} | {seconds:.3f} | {'met' if met else 'MISSED'} |")
    if not peaks:
        lines += ["", "- peak memory not measured: GNU time (/usr/bin/time, Debian's time) is not installed"]
    return "\n".join(lines)


# What the prompt row shows in each language of the bench's locale: Japanese (C.UTF-8), English.
WORDS = [{"prompt": "数値", "question": "上書き", "saved": "セーブしました"},
         {"prompt": "Value", "question": "Overwrite", "saved": "Saved."}]


def size_table(paths):
    """The built files a player downloads beside their limits; those not built are named."""
    lines = ["The files a player downloads, beside their limits (bench/sizes.py):", "",
             "| file | bytes | limit | gzipped | limit | verdict |", "|---|--:|--:|--:|--:|---|"]
    for path in paths:
        name = os.path.basename(path)
        most, most_gzipped = LIMITS[name]
        if not os.path.exists(path):
            lines.append(f"| {name} | not built ({path}) | {most:,} | — | {most_gzipped or '—'} | |")
            continue
        size, gzipped = measure(path)
        verdict = "MISSED" if over_limits(name, size, gzipped) else "met"
        lines.append(f"| {name} | {size:,} | {most:,} | {gzipped:,} | "
                     f"{f'{most_gzipped:,}' if most_gzipped else '—'} | {verdict} |")
    return "\n".join(lines)


def real_file(editor, folder, env):
    """A rida.ini as a modder has one: the built-in scenario saved by the editor itself."""
    with open(os.path.join(folder, "one.csv"), "w", encoding="utf-8") as f:
        f.write("国番号,金\n1,42\n")
    subprocess.run([editor, "--import", "one.csv", "rida.ini"], cwd=folder, env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("editor")
    parser.add_argument("floor")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--lang", default="C.UTF-8", help="the locale the programs run in (en_US.UTF-8: English)")
    parser.add_argument("--exe", help="the Windows build's zerariri.exe, whose size is shown")
    parser.add_argument("--page", help="the web build's zerariri.html, whose size is shown")
    args = parser.parse_args()
    editor, floor = os.path.abspath(args.editor), os.path.abspath(args.floor)

    cwd = tempfile.mkdtemp(prefix="zerariri-bench-")
    env = {"TERM": "xterm-256color", "LANG": args.lang, "PATH": "/usr/bin:/bin", "HOME": cwd}
    with open(os.path.join(cwd, "rida.ini"), "wb") as f:
        f.write(bytes(FILE_SIZE))  # an existing file, so that s asks before overwriting

    keys = [k for k, *_ in FIGURES]
    editor_fig, floor_fig, cat_fig = {k: [] for k in keys}, {k: [] for k in keys}, {k: [] for k in keys}
    notes = []
    try:
        editor_ref, editor_frame = reference_frame([editor], cwd, env)
        floor_ref, _ = reference_frame([floor], cwd, env)
        with open(os.path.join(cwd, "frame.bin"), "wb") as f:
            f.write(editor_frame)
        # The peers get a folder of their own, as the editor's saves change its rida.ini.
        peer_cwd = os.path.join(cwd, "peer")
        os.mkdir(peer_cwd)
        real_file(editor, peer_cwd, env)
        load_ref, _ = reference_frame([editor, "/l"], peer_cwd, env)
        load_fig = {k: [] for k in keys}
        with open(os.path.join(peer_cwd, "frame.txt"), "w") as f:
            f.write("".join("".join(row).rstrip() + "\n" for row in editor_ref))
        cat_screen = Screen(80, 25)
        cat_screen.feed(editor_frame)
        cat_ref = cat_screen.cells
        peers = []
        for name, argv, quit_keys in PEERS:
            path = shutil.which(argv[0], path=env["PATH"])
            if path is None:
                notes.append(f"{name} is not installed: left out")
                continue
            argv = [path] + argv[1:]
            try:
                ref, _ = reference_frame(argv, peer_cwd, env, lambda s: any(line.strip() for line in s.lines()),
                                         quit_keys)
            except (AssertionError, EOFError) as e:
                notes.append(f"{name} left out: {why(e)}")
                continue
            peers.append((name, argv, quit_keys, ref, {k: [] for k in keys}))

        def peer_round(peer):
            if peer not in peers:
                return
            name, argv, quit_keys, ref, fig = peer
            try:
                peer_session(argv, peer_cwd, env, ref, quit_keys, fig)
            except (AssertionError, EOFError) as e:
                notes.append(f"{name} left out: {why(e)}")
                peers.remove(peer)

        sessions = [lambda: cat_session(cwd, env, cat_ref, cat_fig),
                    lambda: editor_session(editor, cwd, env, editor_ref, editor_fig),
                    lambda: floor_session(floor, cwd, env, floor_ref, floor_fig),
                    lambda: scroll_session(editor, cwd, env, editor_fig),
                    lambda: peer_session([editor, "/l"], peer_cwd, env, load_ref, ESC, load_fig)]
        sessions += [lambda peer=peer: peer_round(peer) for peer in peers]
        # Interleaved, so that all meet the same machine, and in another order
        # each round, as a start is some tenths of a millisecond faster or
        # slower by what ran just before it: the one right after the cat came
        # out about 10% faster than the same program elsewhere in the round, and
        # one right after a session that ended in zerariri's second of reading
        # and dropping late input (an idle processor) about 15% slower. Turning
        # the round kept each program after the same one; the order is shuffled
        # the same way in every run of the bench.
        order = random.Random(42)
        for _ in range(args.runs):
            round_order = list(sessions)
            order.shuffle(round_order)
            for session in round_order:
                session()
        cpu = idle([("editor", [editor]), ("floor", [floor])], cwd, env, IDLE_COUNT)
        editor_fig["idle_cpu_ms"], floor_fig["idle_cpu_ms"] = cpu["editor"], cpu["floor"]

        helps = [("zerariri /?", [editor, "/?"])]
        hexedit = shutil.which("hexedit", path=env["PATH"])
        if hexedit:
            helps.append(("hexedit --help", [hexedit, "--help"]))
        help_cpu = {name: [] for name, _ in helps}
        for _ in range(HELP_RUNS):
            for name, argv in helps:
                help_cpu[name].append(help_cpu_ms(argv, env))
        wide = wide_header(editor, cwd, env)
    finally:
        for pid in running:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        shutil.rmtree(cwd)
    print(table(editor_fig, floor_fig, args.runs))
    print()
    rows = [("cat of the frame", cat_fig), ("curses floor", floor_fig), ("zerariri", editor_fig),
            ("zerariri /l", load_fig)]
    print(side_by_side(rows + [(name, fig) for name, _, _, _, fig in peers], help_cpu, notes))
    print()
    print(resident_table([("zerariri /l", load_fig)] + [(name, fig) for name, _, _, _, fig in peers if name == "hexedit"]))
    print()
    print(wide_table(wide))
    sizes = [path for path in (args.exe, args.page) if path]
    if sizes:
        print()
        print(size_table(sizes))


if __name__ == "__main__":
    sys.exit(main())
