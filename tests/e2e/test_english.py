"""The editor under an English locale, in a real terminal: the same screen in English, in the same
columns. The Japanese screen under C.UTF-8 is what every other test of this folder reads."""

import os
import shutil
import tempfile
import unittest

from tmux_session import PROMPT_ROW, SEPARATORS, TmuxSession, bars, field, misaligned

ENGLISH = {"LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8", "TERM": "xterm-256color"}
HEADER = "    No.|Province |Gold|Rice|Town|Koku|Loyl|Trps|Trng|   Daimyo   |Pol.|War |Chr."


class English(unittest.TestCase):
    def test_headings_status_refusal_and_both_questions_in_english(self):
        work = tempfile.mkdtemp(prefix="zerariri-e2e-english-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        with open(os.path.join(work, "rida.ini"), "wb") as f:
            f.write(b"\0" * 1856)  # a file to save over, which is not loaded
        with TmuxSession.editor(env=ENGLISH, cwd=work) as s:
            screen = s.wait_text("Arrows Space:edit s:save l:load Esc:quit")
            self.assertEqual(screen[0].rstrip(), " " * 10 + "<<< vudaz Data Utility Ver.1.00 >>>")
            self.assertEqual(screen[1], HEADER)
            self.assertEqual(bars(screen[1]), SEPARATORS)  # each bar over the rows' bars
            self.assertEqual(misaligned(screen[2:18]), [])
            self.assertTrue(screen[24].startswith("Built-in (l loads rida.ini) Unchanged"),
                            screen[24])
            s.keys("Right", "Right", "Down", "Down", "Space")
            s.wait_text("Value (cancel='/') ->")
            s.text("1000")
            s.keys("Enter")
            screen = s.wait_text("Rice 1000: 1 to 999")
            self.assertIn("3 羽前 Rice 1000: 1 to 999 Enter:OK /:cancel", screen[24])  # names stay as stored
            s.keys("C-u")
            s.text("7")
            s.keys("Enter")
            screen = s.wait_for(lambda sc: field(sc[4], 2) == ">  7", "the stored value")
            self.assertIn("Unsaved", screen[24])
            s.keys("s")
            question = "rida.ini was not loaded. Overwrite it with the built-in table? (Yes=1/No=2)"
            screen = s.wait_text(question)
            self.assertTrue(screen[PROMPT_ROW].startswith(question))
            s.keys("2", "Escape")
            s.wait_text("Leave without saving? (Yes=1/No=2)")
            s.keys("2")
            s.wait_for(lambda sc: "Leave without" not in sc[PROMPT_ROW], "the question gone after 2")
            s.keys("Escape")
            s.wait_text("Leave without saving? (Yes=1/No=2)")
            s.keys("1")
            s.wait_text("[exit 0]")

    def test_a_refused_name_says_why_in_english(self):
        with TmuxSession.editor(env=ENGLISH) as s:
            s.wait_text("Esc:quit")
            s.keys("Space")
            s.wait_text("Name (cancel='/') ->")
            s.text("abcdefghij")
            s.keys("Enter")
            screen = s.wait_text("10 bytes")
            self.assertIn("1 奥羽 Province 10 bytes: up to 8 bytes (4 kanji) /:cancel", screen[24])
            s.keys("C-u")
            s.text("/")
            s.keys("Enter")
            s.wait_for(lambda sc: "Name (cancel" not in sc[PROMPT_ROW], "the prompt gone after /")
            s.leave()

    def test_help_usage_and_load_messages_follow_the_locale(self):
        cases = [
            ("en_US.UTF-8", "--help", "Charisma   1 to 999                  the daimyo's charisma"),
            ("en_US.UTF-8", "/?", "/l  load the data from rida.ini"),
            ("en_US.UTF-8", "/l", "Cannot read rida.ini"),
            ("ja_JP.UTF-8", "/?", "/l\u3000rida.iniからデータを読み込む"),
            ("C.UTF-8", "/l", "rida.iniを読めません"),
        ]
        for locale, option, text in cases:
            with self.subTest(locale=locale, option=option), \
                    TmuxSession.editor(option, env={"LANG": locale, "LC_ALL": locale}) as s:
                screen = s.wait_text("[exit")
                self.assertIn(text, "\n".join(screen))


if __name__ == "__main__":
    unittest.main()
