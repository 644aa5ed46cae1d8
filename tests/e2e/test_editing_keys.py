"""The keys beside the arrows, as terminals of several types send them: Home, End, the pages, Enter
and F2, Ctrl-L, Ctrl-S and Ctrl-Q, undo and redo, and the line at its cursor; and the command line
that names the data file."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import (BINARY, FIRST_ROW, IMAGE_SIZE, MARKERS, NOT_LOADED_QUESTION, PROMPT_ROW, QUESTION,
                          TmuxSession, entry_number, field, file_size, marker_at, row_start, wait_until)

TERMS = ["xterm-256color", "screen", "tmux-256color", "linux", "vt100", "rxvt-unicode"]
LAST_FIELD_COL = MARKERS[-1]


def flag_set(modes, flag):
    """Whether stty -a shows the flag on (as "ixon", not "-ixon")."""
    return f" {flag} " in " " + modes.replace("\n", " ").replace(";", " ") + " "


class TableKeys(unittest.TestCase):
    def test_home_end_and_the_pages_under_each_terminal_type(self):
        steps = [("End", LAST_FIELD_COL, 2), ("C-End", LAST_FIELD_COL, 17), ("Home", MARKERS[0], 17),
                 ("PageUp", MARKERS[0], 2), ("PageDown", MARKERS[0], 17), ("C-Home", MARKERS[0], 2)]
        for term in TERMS:
            with self.subTest(term=term), TmuxSession.editor(env={"TERM": term}) as s:
                s.wait_text("摂津")
                for key, col, row in steps:
                    s.keys(key)
                    s.wait_for(lambda sc: marker_at(sc, col, row), f"{key}: the marker at column {col}, row {row}")
                # The linux console's keypad without Num Lock: 1 (End), then 3 (PageDown).
                s.hex(b"\x1b[4~\x1b[6~")
                s.wait_for(lambda sc: marker_at(sc, LAST_FIELD_COL, 17), "the keypad's 1 and 3")
                s.leave()

    def test_pages_scroll_a_short_terminal(self):
        with TmuxSession.editor(height=15, env={"TERM": "screen-256color"}) as s:
            s.wait_text("能登")
            s.keys("PageDown")
            s.wait_for(lambda sc: row_start(sc[12], 0) == "     11|>", "entry 11 selected, no scroll")
            s.keys("PageDown")
            screen = s.wait_for(lambda sc: row_start(sc[12], 0) == "     16|>", "entry 16 on the last table row")
            self.assertEqual([entry_number(screen[r]).strip() for r in range(2, 13)],
                             [str(n) for n in range(6, 17)])
            self.assertEqual(screen[13].strip(), "")
            s.keys("C-Home")
            screen = s.wait_for(lambda sc: row_start(sc[2], 0) == "      1|>", "back at the top")
            self.assertEqual(entry_number(screen[12]), "     11")

    def test_ctrl_l_draws_the_whole_screen_again_over_foreign_text(self):
        for term in ["xterm-256color", "screen", "linux"]:
            with self.subTest(term=term), TmuxSession.editor(env={"TERM": term}) as s:
                s.wait_text("摂津")
                s.keys("Right")
                before = s.wait_for(lambda sc: marker_at(sc, MARKERS[1], 2), "the marker on gold")
                with open(s.info("#{pane_tty}"), "w") as tty:
                    tty.write("\x1b[2J\x1b[5;10Hforeign text\x1b[24;1Hmore of it")
                s.wait_text("foreign text")
                s.keys("C-l")
                after = s.wait_for(lambda sc: not any("foreign" in line or "more of" in line for line in sc),
                                   "the foreign text gone")
                self.assertEqual(after, before)
                s.leave()

    def test_enter_and_f2_edit_and_u_and_ctrl_r_undo_and_redo(self):
        with TmuxSession.editor(env={"TERM": "xterm-256color"}) as s:
            s.wait_text("摂津")
            s.keys("Right", "Enter")
            s.wait_text("数値 (cancel='/') ->")
            s.text("99")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 99", "99 stored by Enter")
            s.keys("Down", "F2")
            s.wait_text("数値 (cancel='/') ->")
            s.text("１２０")  # as an input method types in full-width mode
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[3], 1) == ">120", "120 stored by F2")
            s.keys("C-Home", "u")
            s.wait_for(lambda sc: field(sc[3], 1) == "> 32", "u: entry 2's gold back, selected")
            s.keys("u")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 42", "u: entry 1's gold back")
            s.keys("C-r")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 99", "Ctrl-R: 99 again")
            s.leave_dropping_changes()


class FlowControl(unittest.TestCase):
    def test_ctrl_s_saves_ctrl_q_does_nothing_and_flow_control_comes_back_as_it_was(self):
        for setup, ixon in ((None, True), ("stty -ixon ixoff", False)):
            work = tempfile.mkdtemp(prefix="zerariri-e2e-flow-")
            self.addCleanup(shutil.rmtree, work, ignore_errors=True)
            path = os.path.join(work, "rida.ini")
            with open(path, "wb") as f:
                f.write(b"old")
            with self.subTest(setup=setup), TmuxSession.editor(cwd=work, setup=setup) as s:
                before = s.wait_text("摂津")
                s.keys("C-s")
                s.wait_text(NOT_LOADED_QUESTION)
                s.keys("1")
                s.wait_text("セーブしました。")
                wait_until(lambda: file_size(path) == IMAGE_SIZE, "Ctrl-S to write the file")
                screen = s.wait_for(lambda sc: sc[PROMPT_ROW].strip() == "", "the message erased")
                s.keys("C-q", "C-s")
                s.wait_text(QUESTION)  # the screen was not stopped: Ctrl-S asked again
                s.keys("2", "C-q")
                s.wait_for(lambda sc: sc[PROMPT_ROW].strip() == "", "the question answered and erased")
                s.keys("Escape")
                screen = s.wait_text("[exit 0]")
                modes = s.stty_after()
                self.assertEqual(flag_set(modes, "ixon"), ixon, modes)
                self.assertEqual(flag_set(modes, "ixoff"), not ixon, modes)
                self.assertEqual(before[2], FIRST_ROW)

    def test_ctrl_backslash_does_nothing_and_the_quit_character_comes_back(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.hex(b"\x1c")  # the terminal's quit character, as Ctrl-\\ sends it
            s.keys("Right")
            s.wait_for(lambda sc: marker_at(sc, MARKERS[1], 2), "the table taking keys after Ctrl-\\")
            s.keys("Escape")
            s.wait_text("[exit 0]")
            modes = s.stty_after()
            self.assertIn("quit = ^\\;", modes)

    def test_suspended_the_shell_has_flow_control_and_after_fg_ctrl_s_is_a_key(self):
        with TmuxSession("bash --norc --noprofile -i") as s:
            work = s.cwd
            s.text(f"PS1='$ '; {shlex.quote(os.path.abspath(BINARY))}")
            s.keys("Enter")
            s.wait_text("摂津")
            s.keys("C-z")
            s.wait_text("Stopped")
            modes = os.path.join(work, "modes.txt")
            s.text(f"stty -a > {modes}")
            s.keys("Enter")
            wait_until(lambda: file_size(modes) > 0, "stty in the shell")
            with open(modes) as f:
                self.assertTrue(flag_set(f.read(), "ixon"))
            s.text("fg")
            s.keys("Enter")
            s.wait_text("摂津")
            s.keys("C-s")
            s.wait_for(lambda sc: os.path.exists(os.path.join(work, "rida.ini")), "Ctrl-S to save after fg")


class LineAtItsCursor(unittest.TestCase):
    def run_in(self, locale, env, wrap):
        """Recalls entry 1's daimyo, edits it in the middle, and checks the line and the cursor."""
        with TmuxSession(wrap(f"env {env} {shlex.quote(os.path.abspath(BINARY))}")) as s:
            s.wait_text("摂津")
            s.keys(*["Right"] * 8, "Enter")
            s.wait_text("名称 (cancel='/') ->")
            s.keys("Up")
            s.wait_text("->伊達 政宗")
            self.assertEqual(s.cursor(), (29, PROMPT_ROW, True))
            s.keys("Left", "Left")
            wait_until(lambda: s.cursor() == (25, PROMPT_ROW, True), "the cursor before 政", lambda: str(s.cursor()))
            s.keys("BSpace")
            s.text("X")
            s.wait_text("->伊達X政宗")
            self.assertEqual(s.cursor(), (25, PROMPT_ROW, True), locale)
            s.keys("End", "DC", "Home", "DC")
            s.wait_text("->達X政宗")
            self.assertEqual(s.cursor(), (20, PROMPT_ROW, True), locale)
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 8) == ">    達X政宗", "the edited name stored")

    def test_recall_and_edit_in_utf8_and_shift_jis(self):
        self.run_in("C.UTF-8", "TERM=xterm-256color", lambda command: command)
        if shutil.which("luit") is None or shutil.which("localedef") is None:
            self.skipTest("luit and localedef make the Shift_JIS terminal; one is not installed")
        locales = tempfile.mkdtemp(prefix="zerariri-e2e-locales-")
        self.addCleanup(shutil.rmtree, locales, ignore_errors=True)
        subprocess.run(["localedef", "-c", "-i", "ja_JP", "-f", "SHIFT_JIS", os.path.join(locales, "ja_JP.sjis")],
                       capture_output=True)
        env = f"LOCPATH={locales} LANG=ja_JP.sjis LC_ALL=ja_JP.sjis"
        # luit needs a terminal of its own; 亜 in Shift_JIS must come out as 亜.
        probe = f"env {env} luit -encoding SJIS -- printf '\\210\\237'; echo ' [probe]'; exec sleep 60"
        with TmuxSession(f"sh -c {shlex.quote(probe)}") as p:
            shown = p.wait_text("[probe]")
        if not any("亜 [probe]" in line for line in shown):
            self.skipTest(f"luit shows no Shift_JIS here (is xfonts-encodings installed?): {shown[0].strip()!r}")
        self.run_in("ja_JP.sjis", f"TERM=xterm-256color {env}",
                    lambda command: f"env {env} luit -encoding SJIS -- {command}")


class NamedFile(unittest.TestCase):
    def test_l_file_loads_asks_by_its_name_and_saves_it(self):
        work = tempfile.mkdtemp(prefix="zerariri-e2e-named-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        os.mkdir(os.path.join(work, "mods"))
        path = os.path.join(work, "mods", "私の.ini")
        with TmuxSession.editor("-l", "mods/私の.ini", cwd=work) as s:
            s.wait_text("[exit 1]")
            self.assertIn("mods/私の.iniを読めません", "\n".join(s.screen()))
        with TmuxSession.editor(cwd=work) as s:
            s.wait_text("摂津")
            s.keys("Space")
            s.wait_text("名称 (cancel='/') ->")
            s.text("北")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 0) == ">      北", "the name stored")
            s.keys("s")
            s.wait_text("セーブしました。")
            s.leave()
        os.rename(os.path.join(work, "rida.ini"), path)
        with TmuxSession.editor("/l", "mods/私の.ini", cwd=work) as s:
            s.wait_for(lambda sc: field(sc[2], 0) == ">      北", "the named file loaded")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("7")
            s.keys("Enter", "s")
            question = "mods/私の.iniを上書きしますか？(Yes=1/No=2)"
            screen = s.wait_text(question)
            self.assertEqual(screen[PROMPT_ROW].rstrip(), question)
            s.keys("1")
            screen = s.wait_text("セーブしました。")
            self.assertEqual(screen[PROMPT_ROW].rstrip(), "セーブしました。")
            s.leave()
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(data[:3], "北".encode("cp932") + b"\0")
        self.assertEqual(data[20:22], (7).to_bytes(2, "little"))
        self.assertFalse(os.path.exists(os.path.join(work, "rida.ini")))

    def test_a_named_fifo_is_refused_without_waiting(self):
        work = tempfile.mkdtemp(prefix="zerariri-e2e-fifo-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        os.mkfifo(os.path.join(work, "pipe.ini"))
        result = subprocess.run([BINARY, "/l", "pipe.ini"], cwd=work, capture_output=True, timeout=10,
                                stdin=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))
        self.assertEqual((result.returncode, result.stdout.decode()), (1, "pipe.iniを読めません\n"))

    def test_an_unknown_bare_argument_still_starts_the_table(self):
        with TmuxSession.editor("myscenario.ini") as s:
            screen = s.wait_text("摂津")
            self.assertEqual(screen[2], FIRST_ROW)
            s.leave()


if __name__ == "__main__":
    unittest.main()
