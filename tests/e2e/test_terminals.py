"""The table on terminals of several types and in locales of several encodings: what the user sees,
and what the program sends."""

import os
import re
import select
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from tmux_session import BINARY, FIRST_ROW, MARKERS, TABLE_KEYS, TITLE, TmuxSession, marker_at, misaligned

HEADER = " 国番号| 　国名　| 金 | 米 | 町 |石高|忠誠|兵力|訓練|    大名    |政治|戦闘|魅力"
STATUS = f"内蔵データ 変更無 {TABLE_KEYS}"

# Whatever selects a character set other than ASCII into G0: a designation into G1-G3 (as enacs
# does), any other set into G0, a set of several bytes, and the shifts that bring G1-G3 in.
SELECTS_A_CHARACTER_SET = re.compile(rb"\x1b[)*+\-./$]|\x1b\([^B]|\x0e|\x1b[no|}~]")

# Each locale: the character map localedef builds it from (none for one the system has), the
# Python codec of its text, and luit's name for it, luit being the terminal of that encoding.
LOCALES = {
    "C.UTF-8": (None, "utf-8", None),
    "ja_JP.eucJP": ("EUC-JP", "euc_jp", "eucJP"),
    "ja_JP.SJIS": ("SHIFT_JIS", "shift_jis", "SJIS"),
}
# The terminal types in common use, each in at least one locale; those whose enacs takes G1 over
# (screen, tmux, linux, vt100) in EUC-JP too, where G1 holds the kanji.
CASES = [
    ("xterm", "C.UTF-8"),
    ("screen-256color", "C.UTF-8"),
    ("tmux-256color", "C.UTF-8"),
    ("linux", "C.UTF-8"),
    ("vt100", "C.UTF-8"),
    ("xterm-256color", "ja_JP.eucJP"),
    ("screen-256color", "ja_JP.eucJP"),
    ("tmux-256color", "ja_JP.eucJP"),
    ("linux", "ja_JP.eucJP"),
    ("vt100", "ja_JP.eucJP"),
    ("rxvt-unicode", "ja_JP.eucJP"),
    ("screen", "ja_JP.SJIS"),
]


# 亜 in each of luit's encodings, as octal escapes for printf.
LUIT_SAMPLES = {"eucJP": r"\260\241", "SJIS": r"\210\237"}


def through_luit(encoding, env, seconds=5):
    """What printing the sample of the encoding through luit shows on a UTF-8 terminal, and luit's
    exit status (None where it had to be stopped)."""
    master, slave = os.openpty()
    try:
        luit = subprocess.Popen(["luit", "-encoding", encoding, "--", "printf", LUIT_SAMPLES[encoding]],
                                stdin=slave, stdout=slave, stderr=slave, env=env)
    finally:
        os.close(slave)
    shown = b""
    deadline = time.monotonic() + seconds
    try:
        while time.monotonic() < deadline:
            if select.select([master], [], [], 0.05)[0]:
                try:
                    data = os.read(master, 4096)
                except OSError:  # luit and its child are gone
                    break
                if not data:
                    break
                shown += data
            elif luit.poll() is not None:
                break
    finally:
        os.close(master)
    try:
        status = luit.wait(1)
    except subprocess.TimeoutExpired:
        luit.kill()
        luit.wait()
        status = None
    return shown, status


def luit_cannot_convert(encoding, env):
    """Why luit is no terminal of that encoding here, or None where it is: Debian's x11-utils
    ships one that needs the xfonts-encodings package, without which it crashes under SJIS and
    shows 7-bit junk under EUC-JP."""
    shown, status = through_luit(encoding, env)
    if status == 0 and "亜".encode() in shown:
        return None
    return (f"luit does not convert {encoding} here (it showed {shown!r}, exit status {status}); "
            "where it comes from x11-utils it needs the xfonts-encodings package")


def make_locale(folder, name, charmap, luit_encoding):
    """Builds the locale into folder for LOCPATH and checks that luit converts its encoding; returns
    why it cannot, or None."""
    if shutil.which("luit") is None:
        return "luit, the terminal for locales other than UTF-8 here, is not installed"
    if shutil.which("localedef") is None:
        return "localedef is not installed"
    # -c: Shift_JIS is no superset of ASCII, which localedef warns of.
    result = subprocess.run(["localedef", "-c", "-i", "ja_JP", "-f", charmap, os.path.join(folder, name)],
                            capture_output=True, text=True)
    if not os.path.isdir(os.path.join(folder, name)):
        return f"localedef cannot make {name} (is the locales package installed?): {result.stderr}"
    return luit_cannot_convert(luit_encoding, dict(os.environ, LOCPATH=folder, LANG=name, LC_ALL=name))


class Terminals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zerariri-e2e-terminals-")
        cls.missing = {name: make_locale(cls.scratch, name, charmap, luit_encoding)
                       for name, (charmap, _, luit_encoding) in LOCALES.items() if charmap}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def run_editor(self, term, locale, log):
        """The editor on a terminal of type term in the locale, its output logged by script(1)
        on the way; for a locale other than UTF-8, luit stands between it and tmux as the
        terminal of that encoding."""
        editor = f"env TERM={term} LANG={locale} LC_ALL={locale} {shlex.quote(os.path.abspath(BINARY))}"
        command = f"script -q -f -O {shlex.quote(log)} -c {shlex.quote(editor)}"
        luit_encoding = LOCALES[locale][2]
        if luit_encoding:
            command = (f"env LOCPATH={self.scratch} LANG={locale} LC_ALL={locale} "
                       f"luit -encoding {luit_encoding} -- {command}")
        return TmuxSession(f"sh -c {shlex.quote(command + '; echo [done]; exec sleep 600')}")

    def walk_the_marker(self, s):
        """The marker follows the arrows to each field, on the terminal's own moves of the cursor
        from where the last update left it, and stands nowhere else."""
        field, row = 0, 2
        for key, (df, dr) in [("Right", (1, 0)), ("Right", (1, 0)), ("Down", (0, 1)), ("Left", (-1, 0)),
                              ("Up", (0, -1)), ("Down", (0, 1)), ("Down", (0, 1)), ("Right", (1, 0))]:
            field, row = field + df, row + dr
            s.keys(key)
            screen = s.wait_for(lambda lines, f=field, r=row: marker_at(lines, MARKERS[f], r),
                                f"the marker on field {field} of row {row} after {key}")
            marked = [(r, c) for r in range(2, 18) for c in MARKERS if marker_at(screen, c, r)]
            self.assertEqual(marked, [(row, MARKERS[field])], key)
            self.assertEqual(misaligned(screen[2:18]), [], key)

    def test_a_luit_that_does_not_convert_is_found_out(self):
        """A luit that passes bytes through unconverted, as a broken one does, skips the tests."""
        fake = os.path.join(self.scratch, "fake-luit")
        os.makedirs(fake, exist_ok=True)
        with open(os.path.join(fake, "luit"), "w") as f:
            f.write('#!/bin/sh\nshift 3\nexec "$@"\n')  # drops "-encoding X --"
        os.chmod(os.path.join(fake, "luit"), 0o755)
        env = dict(os.environ, PATH=fake + os.pathsep + os.environ["PATH"])
        for encoding in LUIT_SAMPLES:
            with self.subTest(encoding=encoding):
                self.assertIn(f"luit does not convert {encoding}", luit_cannot_convert(encoding, env))

    def test_names_show_as_their_characters_and_no_character_set_is_selected(self):
        for term, locale in CASES:
            with self.subTest(term=term, locale=locale):
                if self.missing.get(locale):
                    self.skipTest(self.missing[locale])
                log = os.path.join(self.scratch, f"{term}.{locale}.log")
                with self.run_editor(term, locale, log) as s:
                    screen = s.wait_text("摂津")
                    self.assertEqual(screen[0].rstrip(), " " * 10 + TITLE)
                    self.assertEqual(screen[1].rstrip(), HEADER)
                    self.assertEqual(screen[2].rstrip(), FIRST_ROW)
                    self.assertEqual(misaligned(screen[2:18]), [])
                    self.assertEqual(screen[24].rstrip(), STATUS)
                    self.walk_the_marker(s)
                    s.keys("Escape")
                    screen = s.wait_text("[done]")
                    # With an alternate screen or without one (linux, vt100), the table is gone.
                    self.assertFalse(any("摂津" in line for line in screen), screen)
                with open(log, "rb") as f:
                    sent = f.read()
                self.assertIn("奥羽".encode(LOCALES[locale][1]), sent)
                self.assertEqual(SELECTS_A_CHARACTER_SET.findall(sent), [])


if __name__ == "__main__":
    unittest.main()
