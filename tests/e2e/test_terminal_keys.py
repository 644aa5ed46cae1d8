"""Keys no binding uses, odd bytes and pastes, as terminals of several kinds send them."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from tmux_session import (BINARY, IMAGE_SIZE, MARKERS, NOT_LOADED_QUESTION, PROMPT_ROW, SEPARATORS, TmuxSession,
                          cell_text, field, file_size, wait_until)

TERMS = ["screen-256color", "xterm-256color", "linux", "screen", "xterm", "tmux-256color", "vt100", "rxvt-unicode"]
# tmux sends these in the pane's TERM's own forms.
KEY_NAMES = ["C-Left", "C-Up", "S-Up", "M-Left", "C-S-Home", "S-F1", "C-PageUp", "M-a", "M-1", "M-x",
             "F1", "F5", "F12", "BTab", "S-Home", "M-End", "S-PageUp", "IC", "DC"]
# Forms of other terminals, the progressive encoding's keys with Alt and let go,
# pointer reports of a release and of presses on the title, and bytes no UTF-8 terminal should send.
RAW = [b"\x1b[2$", b"\x1b[a", b"\x1bOa", b"\x1b[[E", b"\x1b[1;5D", b"\x1b[115;3u", b"\x1b[27;3u",
       b"\x1b[49;1:3u", b"\x1b[M !!", b"\x1b[<0;3;4m", b"\x1b[<0;3;1M", b"\x1b]11;?\x07", b"\xe9", b"\xff"]


def send_unbound(s):
    s.keys(*KEY_NAMES)
    for data in RAW:
        s.hex(data)


class TerminalKeys(unittest.TestCase):
    def test_unbound_keys_and_a_paste_leave_the_table_as_it_was(self):
        for term in TERMS:
            with self.subTest(term=term), TmuxSession.editor(env={"TERM": term}) as s:
                before = s.wait_text("摂津")
                send_unbound(s)
                s.paste("s1\n2 x")
                # Once the marker moves, everything before it has been read. The keypad's 2
                # in application mode moves it down, whatever the description says.
                s.keys("Right")
                s.hex(b"\x1bOr")
                screen = s.wait_for(lambda sc: cell_text(sc[3], SEPARATORS[1], MARKERS[1]) == "|>", "the marker on entry 2, field 1")
                self.assertEqual(screen[4:], before[4:])
                self.assertEqual(cell_text(screen[2], SEPARATORS[1], MARKERS[1]), "| ")
                s.leave()

    def test_only_1_or_2_answer_the_question(self):
        for term in TERMS:
            work = tempfile.mkdtemp(prefix="zerariri-e2e-keys-")
            self.addCleanup(shutil.rmtree, work, ignore_errors=True)
            path = os.path.join(work, "rida.ini")
            with open(path, "wb") as f:
                f.write(b"the old file")
            with self.subTest(term=term), TmuxSession.editor(env={"TERM": term}, cwd=work) as s:
                s.wait_text("摂津")
                s.keys("s")
                s.wait_text(NOT_LOADED_QUESTION)
                send_unbound(s)
                s.paste("1")
                s.keys("2")
                s.wait_for(lambda sc: NOT_LOADED_QUESTION not in sc[PROMPT_ROW], "the question answered")
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), b"the old file")
                s.leave()

    def test_a_prompt_takes_typed_text_and_only_the_first_line_of_a_paste(self):
        for term in TERMS:
            with self.subTest(term=term), TmuxSession.editor(env={"TERM": term}) as s:
                s.wait_text("摂津")
                s.keys("Space")
                s.wait_text("名称 (cancel='/') ->")
                send_unbound(s)
                s.text("ab")
                s.paste("cd\ns1")
                s.wait_for(lambda sc: "->abcd" in sc[PROMPT_ROW], "the paste's first line typed")
                time.sleep(0.1)
                self.assertIn("->abcd", s.screen()[PROMPT_ROW], "the paste's line break entered the name")
                s.keys("Enter")
                s.wait_for(lambda sc: field(sc[2], 0) == ">    abcd", "the name stored")
                s.leave_dropping_changes()

    def test_the_shell_gets_no_paste_marks_and_no_unread_keys(self):
        with TmuxSession.editor(then="exec cat -v") as s:
            s.wait_text("摂津")
            s.leave()
            s.paste("pasted")
            s.keys("Enter")
            screen = s.wait_text("pasted")
            self.assertFalse(any("[200~" in line for line in screen), "\n".join(screen))

    def test_while_suspended_a_paste_reaches_the_shell_unmarked(self):
        with TmuxSession("bash --norc --noprofile -i") as s:
            s.text(f"PS1='$ '; bind 'set enable-bracketed-paste off'; {shlex.quote(os.path.abspath(BINARY))}")
            s.keys("Enter")
            s.wait_text("摂津")
            s.keys("C-z")
            s.wait_text("Stopped")
            s.text("cat -v")
            s.keys("Enter")
            s.paste("pasted")
            s.keys("Enter", "C-d")
            screen = s.wait_text("pasted")
            self.assertFalse(any("[200~" in line for line in screen), "\n".join(screen))
            s.text("fg")
            s.keys("Enter")
            s.wait_text("摂津")
            s.keys("Space")
            s.wait_text("名称 (cancel='/') ->")
            s.paste("ab\ncd")
            s.wait_for(lambda sc: "->ab" in sc[PROMPT_ROW], "a paste after fg marked as one")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 0) == ">      ab", "the name stored")

    def test_keys_and_names_in_japanese_locales(self):
        # 北 in each encoding, after bytes the encoding has no character for.
        cases = [("EUC-JP", "ja_JP.eucJP", b"\xff\x8e\x1b[1;5A" + "北".encode("euc_jp")),
                 ("SHIFT_JIS", "ja_JP.sjis", b"\xa0\xfd" + "北".encode("shift_jis"))]
        locales = tempfile.mkdtemp(prefix="zerariri-e2e-locales-")
        self.addCleanup(shutil.rmtree, locales, ignore_errors=True)
        for charmap, name, typed in cases:
            subprocess.run(["localedef", "-c", "-i", "ja_JP", "-f", charmap, os.path.join(locales, name)],
                           capture_output=True)
            work = tempfile.mkdtemp(prefix="zerariri-e2e-keys-")
            self.addCleanup(shutil.rmtree, work, ignore_errors=True)
            env = {"LOCPATH": locales, "LC_ALL": name, "TERM": "xterm-256color"}
            with self.subTest(charmap), TmuxSession.editor(env=env, cwd=work) as s:
                s.wait_for(lambda sc: cell_text(sc[2], SEPARATORS[0], MARKERS[0]) == "|>", "the table")
                s.hex(b"\xff\x1b[1;5C")
                s.keys("Right", "Left", "Space")
                s.wait_text("(cancel='/') ->")
                s.hex(typed)
                s.text("a")
                s.keys("Enter", "s")
                path = os.path.join(work, "rida.ini")
                wait_until(lambda: file_size(path) == IMAGE_SIZE, "s to write the file")
                with open(path, "rb") as f:
                    self.assertEqual(f.read(4), "北a".encode("cp932") + b"\0")
                s.leave()


class ProgressiveEncoding(unittest.TestCase):
    """Keys as terminals send them in their progressive keyboard encoding, once a program (another one,
    or one that crashed) turned it on: CSI code ; modifiers u, and the cursor keys with the lock states."""

    def test_the_editor_moves_edits_saves_and_leaves_by_those_keys(self):
        work = tempfile.mkdtemp(prefix="zerariri-e2e-progressive-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        path = os.path.join(work, "rida.ini")
        with open(path, "wb") as f:
            f.write(b"the old file")
        with TmuxSession.editor(env={"TERM": "xterm-256color"}, cwd=work) as s:
            s.wait_for(lambda sc: cell_text(sc[2], SEPARATORS[0], MARKERS[0]) == "|>", "the table")
            s.hex(b"\x1b[57420u\x1b[1;129B")  # the keypad's Down; Down with Num Lock on
            s.wait_for(lambda sc: cell_text(sc[4], SEPARATORS[0], MARKERS[0]) == "|>", "the marker on entry 3")
            s.hex(b"\x1b[13u")  # Enter
            s.wait_text("名称 (cancel='/') ->")
            s.hex(b"\x1b[97u\x1b[98;2u\x1b[99u\x1b[127u")  # a, Shift-b, c, Backspace
            s.wait_for(lambda sc: "->aB" in sc[PROMPT_ROW] and "->aBc" not in sc[PROMPT_ROW], "aB typed")
            s.hex(b"\x1b[57414u")  # the keypad's Enter
            s.wait_for(lambda sc: field(sc[4], 0) == ">      aB", "the name stored")
            s.hex(b"\x1b[115;5:3u\x1b[115;3u\x1b[1;133H")  # Ctrl-S let go, Alt-s; Ctrl-Home with Num Lock
            s.wait_for(lambda sc: cell_text(sc[2], SEPARATORS[0], MARKERS[0]) == "|>", "the marker on entry 1")
            self.assertNotIn(NOT_LOADED_QUESTION, s.screen()[PROMPT_ROW], "a key let go or with Alt asked to save")
            s.hex(b"\x1b[115;5u")  # Ctrl-S
            s.wait_text(NOT_LOADED_QUESTION)
            s.hex(b"\x1b[49u")  # 1
            wait_until(lambda: file_size(path) == IMAGE_SIZE, "the save")
            s.hex(b"\x1b[27u")  # Esc
            s.wait_text("[exit 0]")
        with open(path, "rb") as f:
            saved = f.read()
        province_size = 1440 // 16
        self.assertEqual(saved[2 * province_size:][:3], b"aB\0", "entry 3's name as typed")


if __name__ == "__main__":
    unittest.main()
