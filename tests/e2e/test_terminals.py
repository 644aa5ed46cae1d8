"""The table on terminals of several types and in locales of several encodings: what the user sees,
and what the program sends."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import BINARY, TmuxSession, cell_text, cp932_columns

TITLE = "          <<< vudaz　データユーティリティ Ver.1.00 >>>"
HEADER = " 国番号| 　国名　| 金 | 米 | 町 |石高|忠誠|兵力|訓練|    大名    |政治|戦闘|魅力"
FIRST_ROW = "      1|>    奥羽|  42|  52|  36|  42|  48|  62|  40|   伊達 政宗|  67|  76|  60"
SEPARATORS = [7, 17, 22, 27, 32, 37, 42, 47, 52, 65, 70, 75]

# Whatever selects a character set other than ASCII into G0: a designation into G1-G3 (as enacs
# does), any other set into G0, a set of several bytes, and the shifts that bring G1-G3 in.
SELECTS_A_CHARACTER_SET = re.compile(rb"\x1b[)*+\-./$]|\x1b\([^B]|\x0e|\x1b[no|}~]")

ENCODINGS = {"C.UTF-8": "utf-8", "ja_JP.eucJP": "euc_jp"}
CASES = [
    ("screen-256color", "C.UTF-8"),
    ("linux", "C.UTF-8"),
    ("vt100", "C.UTF-8"),
    ("screen-256color", "ja_JP.eucJP"),
    ("linux", "ja_JP.eucJP"),
    ("xterm-256color", "ja_JP.eucJP"),
]


def euc_jp_locale(folder):
    """Builds ja_JP.eucJP into folder for LOCPATH; None, with the reason, where it cannot."""
    if shutil.which("localedef") is None:
        return None, "localedef is not installed"
    result = subprocess.run(["localedef", "-i", "ja_JP", "-f", "EUC-JP", os.path.join(folder, "ja_JP.eucJP")],
                            capture_output=True, text=True)
    if not os.path.isdir(os.path.join(folder, "ja_JP.eucJP")):
        return None, "localedef cannot make ja_JP.eucJP (is the locales package installed?): " + result.stderr
    return folder, None


class Terminals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zerariri-e2e-terminals-")
        cls.locpath, cls.no_euc_jp = euc_jp_locale(cls.scratch)
        if cls.locpath and shutil.which("luit") is None:
            cls.no_euc_jp = "luit, the EUC-JP terminal for these tests, is not installed"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def run_editor(self, term, locale, log):
        """The editor on a terminal of type term in the locale, its output logged by script(1)
        on the way; in EUC-JP, luit stands between it and tmux as the EUC-JP terminal."""
        editor = f"env TERM={term} LANG={locale} LC_ALL={locale} {shlex.quote(os.path.abspath(BINARY))}"
        command = f"script -q -f -O {shlex.quote(log)} -c {shlex.quote(editor)}"
        if locale != "C.UTF-8":
            command = f"env LOCPATH={self.locpath} LANG={locale} LC_ALL={locale} luit -encoding eucJP -- {command}"
        return TmuxSession(f"sh -c {shlex.quote(command + '; echo [done]; exec sleep 600')}")

    def test_names_show_as_their_characters_and_no_character_set_is_selected(self):
        for term, locale in CASES:
            with self.subTest(term=term, locale=locale):
                if locale != "C.UTF-8" and self.no_euc_jp:
                    self.skipTest(self.no_euc_jp)
                log = os.path.join(self.scratch, f"{term}.{locale}.log")
                with self.run_editor(term, locale, log) as s:
                    screen = s.wait_text("摂津")
                    self.assertEqual(screen[0].rstrip(), TITLE)
                    self.assertEqual(screen[1].rstrip(), HEADER)
                    self.assertEqual(screen[2].rstrip(), FIRST_ROW)
                    for row in range(2, 18):
                        self.assertEqual(cp932_columns(screen[row]), 80, screen[row])
                        self.assertEqual([c for c in SEPARATORS if cell_text(screen[row], c, c) == "|"],
                                         SEPARATORS, screen[row])
                    s.keys("Escape")
                    screen = s.wait_text("[done]")
                    # With an alternate screen or without one (linux, vt100), the table is gone.
                    self.assertFalse(any("摂津" in line for line in screen), screen)
                with open(log, "rb") as f:
                    sent = f.read()
                self.assertIn("奥羽".encode(ENCODINGS[locale]), sent)
                self.assertEqual(SELECTS_A_CHARACTER_SET.findall(sent), [])


if __name__ == "__main__":
    unittest.main()
