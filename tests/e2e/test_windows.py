"""zerariri.exe under wine, whose console host draws into a tmux pane and reads keys from it.

ZERARIRI names the .exe. The comparison with the Linux build is in test_windows_linux.
"""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from tmux_session import (IMAGE_SIZE, MARKERS, NOT_LOADED_QUESTION, PROMPT_ROW, QUESTION, UNCHANGED, TmuxSession,
                          cell_text, field, file_size, marker_at, misaligned, wait_until)

EXE = os.path.abspath(os.environ.get("ZERARIRI", "zerariri.exe"))
LINUX = os.environ.get("ZERARIRI_LINUX")
WINE_RUN = os.path.join(os.path.dirname(__file__), "..", "..", "cmake", "wine-run")
# A warm prefix starts a program in a second or so; a loaded machine takes longer.
DEADLINE = 30.0
GOLD = 20  # offset of the first province's gold in the file

scratch = None  # the run's work folders, and its prefix and wine's temporary files unless shared, live here
# A wine prefix that the test run has made (ctest's wine.prefix.make) and removes after.
SHARED_PREFIX = os.environ.get("ZERARIRI_WINEPREFIX")


def setUpModule():
    global scratch
    scratch = tempfile.mkdtemp(prefix="zerariri-e2e-wine-")
    if SHARED_PREFIX:
        return
    # The first start in a new prefix builds it, which takes several seconds.
    subprocess.run([WINE_RUN, "wineboot", "-i"], env=wine_env(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def tearDownModule():
    if not SHARED_PREFIX:
        subprocess.run(["wineserver", "-k"], env=wine_env(), stderr=subprocess.DEVNULL)
    shutil.rmtree(scratch, ignore_errors=True)


def wine_env():
    # wine keeps its server's socket under $TMPDIR: a shared prefix is reached under the run's own, so
    # that the one server of the run serves it (under another, a second server would open the prefix
    # beside it, each writing the registry there).
    if SHARED_PREFIX:
        return dict(os.environ, WINEPREFIX=SHARED_PREFIX)
    return dict(os.environ, WINEPREFIX=os.path.join(scratch, "prefix"), TMPDIR=scratch)


def patterned_image():
    return bytes((i * 7 + 3) % 251 for i in range(IMAGE_SIZE))


def sane_image():
    """The patterned image with names and shown numbers a table draws in place; the bytes behind
    the names and the fields the editor never shows keep the pattern."""
    image = bytearray(patterned_image())
    for i in range(16):
        for start, name, words in ((90 * i, "奥羽", 7), (1440 + 26 * i, "伊達 政宗", 3)):
            encoded = name.encode("cp932") + b"\0"
            image[start:start + len(encoded)] = encoded
            for w in range(words):
                image[start + 20 + 2 * w:start + 22 + 2 * w] = ((i * 37 + w * 11) % 999 + 1).to_bytes(2, "little")
    return bytes(image)


class Session(TmuxSession):
    """A program in a shell that survives Ctrl-C and, when the program ends, prints its exit
    status and whether the terminal's modes are as they were before it."""

    def __init__(self, work, command, term="screen"):
        env = wine_env()
        exports = " ".join(f"{k}={shlex.quote(env[k])}" for k in ("WINEPREFIX", "TMPDIR") if k in env)
        shell = ('trap : INT; modes=$(stty -g); ' + command + '; echo "[exit $?]"; '
                 '[ "$(stty -g)" = "$modes" ] && echo "[modes kept]"; exec sleep 600')
        super().__init__(f"env TERM={term} {exports} sh -c {shlex.quote(shell)}", cwd=work)
        self._tmux("set", "-sg", "escape-time", "10")
        self.deadline = DEADLINE
        self.raw = False

    def keys(self, *names):
        self.wait_raw()
        super().keys(*names)

    def text(self, text):
        self.wait_raw()
        super().text(text)

    def paste(self, text):
        self.wait_raw()
        super().paste(text)

    def hex(self, data):
        self.wait_raw()
        super().hex(data)

    def wait_raw(self):
        """wine's console host takes the terminal out of its echoing mode only once the program
        first asks for input, which may come after the first frame: a key sent before that would
        be echoed by the terminal itself."""
        if self.raw:
            return
        tty = self.info("#{pane_tty}")
        self.wait_for(lambda _: " -echo " in subprocess.run(
            ["stty", "-a", "-F", tty], capture_output=True, text=True).stdout, "the terminal out of echo")
        self.raw = True

    @classmethod
    def exe(cls, work, *args, term="screen"):
        return cls(work, " ".join(shlex.quote(a) for a in (os.path.abspath(WINE_RUN), EXE, *args)), term)

    @classmethod
    def linux(cls, work, *args):
        return cls(work, " ".join(shlex.quote(a) for a in (os.path.abspath(LINUX), *args)))


class Windows(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="work-", dir=scratch)
        self.path = os.path.join(self.work, "rida.ini")

    def test_table_aligned_in_cyan_and_esc_ends_with_status_0(self):
        for term in ("screen", "xterm-256color"):
            with self.subTest(term=term), Session.exe(self.work, term=term) as s:
                screen = s.wait_text("摂津")
                self.assertEqual(misaligned(screen[2:18]), [])
                self.assertEqual(field(screen[11], 8), " 佐々木 義賢")
                self.assertTrue(marker_at(screen, MARKERS[0], 2))
                self.assertIn("\x1b[36m", s._tmux("capture-pane", "-e", "-p", "-t", "t"))
                # The cursor is hidden once the rows are drawn, which a loaded machine may show apart.
                wait_until(lambda: not s.cursor()[2], "the cursor hidden", seconds=DEADLINE)
                s.leave()
                s.wait_text("[modes kept]")
                self.assertEqual(s.cursor()[2], True)

    def test_home_end_pages_enter_undo_redo_and_ctrl_s(self):
        with Session.exe(self.work) as s:
            s.wait_text("摂津")
            s.wait_raw()
            # wine's console takes Home and End only in xterm's form, not in the VT220 form tmux sends.
            for key, col, row in ((b"\x1b[F", 76, 2), ("C-End", 76, 17), (b"\x1b[H", 8, 17), ("PageUp", 8, 2),
                                  ("PageDown", 8, 17), ("C-Home", 8, 2)):
                if isinstance(key, bytes):
                    s.hex(key)
                else:
                    s.keys(key)
                s.wait_for(lambda sc: marker_at(sc, col, row), f"{key}: the marker at column {col}, row {row}")
            s.keys("Right", "Enter")
            s.wait_text("数値 (cancel='/') ->")
            s.keys("Up", "Left", "BSpace")
            s.text("9")
            s.wait_text("->92")  # typed apart from Enter: the two in one read would be a paste
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 92", "42 recalled and made 92")
            s.keys("u")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 42", "u: 42 again")
            s.keys("C-r")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 92", "Ctrl-R: 92 again")
            s.keys("C-s")
            wait_until(lambda: file_size(self.path) == IMAGE_SIZE, "Ctrl-S to write the file", seconds=DEADLINE)
            s.leave()
        with open(self.path, "rb") as f:
            self.assertEqual(f.read()[GOLD:GOLD + 2], (92).to_bytes(2, "little"))

    def test_ctrl_c_ends_it_and_gives_the_terminal_back(self):
        with Session.exe(self.work) as s:
            s.wait_text("摂津")
            s.keys("C-c")
            # Windows ends a program on Ctrl-C with STATUS_CONTROL_C_EXIT; the shell sees its low byte.
            screen = s.wait_text(f"[exit {0xC000013A & 0xFF}]")
            s.wait_text("[modes kept]")
            self.assertFalse(any("摂津" in line for line in screen))
            self.assertEqual(s.cursor()[2], True)

    def test_ctrl_c_with_unsaved_changes_leaves_an_emergency_copy(self):
        with Session.exe(self.work) as s:
            s.wait_text("摂津")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("99")
            s.wait_text("->99")
            s.keys("Enter")
            s.wait_text("未保存")
            s.keys("C-c")
            s.wait_text(f"[exit {0xC000013A & 0xFF}]")
        with open(os.path.join(self.work, "rida.ini.save"), "rb") as f:
            copy = f.read()
        self.assertEqual(len(copy), 1856)
        self.assertEqual(copy[GOLD:GOLD + 2], (99).to_bytes(2, "little"))

    def test_arrows_and_an_edit_and_keys_that_do_nothing(self):
        with Session.exe(self.work) as s:
            s.wait_text("摂津")
            s.keys("Right", "Right", "Down")
            s.wait_for(lambda sc: marker_at(sc, MARKERS[2], 3), "the marker on rice of entry 2")
            before = s.screen()
            s.keys("C-Left", "M-a", "M-s", "C-Right", "F5")
            s.keys("Up")  # something that shows, after the keys that must not
            screen = s.wait_for(lambda sc: marker_at(sc, MARKERS[2], 2), "the marker on rice of entry 1")
            self.assertEqual(screen[4:], before[4:])
            self.assertEqual(cell_text(screen[3], 0, MARKERS[2] - 1) + cell_text(screen[3], MARKERS[2] + 1, 79),
                             cell_text(before[3], 0, MARKERS[2] - 1) + cell_text(before[3], MARKERS[2] + 1, 79))
            self.assertTrue(screen[24].startswith("内蔵データ 変更無 "), screen[24])  # the status line
            s.keys("Space")
            screen = s.wait_text("数値 (cancel='/') ->")
            # The cursor sits after the prompt's last byte, past its two kanji.
            self.assertEqual(s.cursor(), (20, PROMPT_ROW, True))
            s.text("5€5")  # the euro sign has no code page 932 form: refused
            s.wait_text("->55")
            s.keys("BSpace")
            s.text("9")
            s.wait_text("->59")
            s.keys("C-u")
            s.wait_for(lambda sc: "->59" not in sc[PROMPT_ROW], "the line taken back")
            s.text("120")
            s.wait_text("->120")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 2) == ">120" and sc[PROMPT_ROW].strip() == "",
                       "120 as entry 1's rice, and the prompt gone")

    def test_keys_with_shift_ctrl_or_alt_do_nothing(self):
        with Session.exe(self.work, term="xterm-256color") as s:
            s.wait_text("摂津")
            s.keys("Right", "Down")
            s.wait_for(lambda sc: marker_at(sc, MARKERS[1], 3), "the marker on gold of entry 2")
            before = s.screen()
            for key in ("S-Left", "S-Right", "S-Up", "S-Down", "M-Up", "C-Down", "S-Home", "S-End", "M-Home",
                        "S-PageDown", "C-PageUp", "S-F5"):
                s.keys(key)
            s.keys("Right")  # something that shows, after the keys that must not
            screen = s.wait_for(lambda sc: marker_at(sc, MARKERS[2], 3), "the marker on rice of entry 2")
            self.assertEqual(screen[:3] + screen[4:], before[:3] + before[4:])

    def test_a_paste_is_text_on_the_table_at_the_question_and_in_a_prompt(self):
        with open(self.path, "wb") as f:
            f.write(b"the old file")
        with Session.exe(self.work) as s:
            # The whole first screen, the status line last of all.
            before = s.wait_for(lambda sc: any("摂津" in line for line in sc) and UNCHANGED in sc[24],
                                "the first screen")
            s.paste("s1\r2 x")
            s.keys("Right")
            screen = s.wait_for(lambda sc: marker_at(sc, MARKERS[1], 2), "the marker on gold of entry 1")
            self.assertEqual(screen[3:], before[3:])
            s.keys("s")
            s.wait_text(NOT_LOADED_QUESTION)  # the built-in table over a file it was not loaded from
            s.paste("1\r")
            time.sleep(0.5)
            self.assertIn(NOT_LOADED_QUESTION, s.screen()[PROMPT_ROW])
            s.keys("2")
            s.wait_for(lambda sc: NOT_LOADED_QUESTION not in sc[PROMPT_ROW], "the question answered")
            with open(self.path, "rb") as f:
                self.assertEqual(f.read(), b"the old file")
            s.keys("Left", "Space")
            s.wait_text("名称 (cancel='/') ->")
            s.text("ab")
            s.wait_text("->ab")
            s.paste("cd\rs1")
            s.wait_text("->abcd")
            time.sleep(0.5)
            self.assertIn("->abcd", s.screen()[PROMPT_ROW], "the paste's line break entered the name")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 0) == ">    abcd", "the name stored")

    def test_file_names_in_kanji_and_the_export_as_text_on_the_console(self):
        with open(os.path.join(self.work, "新しい.ini"), "wb") as f:
            f.write(sane_image())
        with Session.exe(self.work, "--check", "無い.ini") as s:
            self.assertIn("無い.ini: no such file", "".join(s.wait_text("[exit 2]")))
        with Session.exe(self.work, "--export", "新しい.ini") as s:
            # Rows wider than the pane wrap, and the first ones scroll away: the last rows' starts are text.
            screen = "".join(s.wait_text("[exit 0]"))
            for start in ("15,奥羽,519,530,541,552,", "16,奥羽,556,567,578,589,"):
                self.assertIn(start, screen)
        with open(os.path.join(self.work, "金.csv"), "w", encoding="utf-8") as f:
            f.write("国番号,金\n1,500\n")
        with Session.exe(self.work, "--import", "金.csv", "新しい.ini") as s:
            self.assertIn("新しい.ini: 1 cell changed in 1 row", "".join(s.wait_text("[exit 0]")))
        with Session.exe(self.work, "/l", "新しい.ini") as s:
            s.wait_for(lambda sc: "|" in sc[17], "the table")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("77")
            s.wait_text("->77")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 77", "the gold stored")
            s.keys("s")
            s.wait_text("新しい.iniを上書きしますか？(Yes=1/No=2)")
            s.text("1")
            s.wait_text("セーブしました。")
            s.leave()
        with open(os.path.join(self.work, "新しい.ini"), "rb") as f:
            self.assertEqual(f.read()[20:22], (77).to_bytes(2, "little"))

    def run_save(self, session_for, image):
        """Loads image, sets the first province's gold to 99, saves with s and 1; the file written."""
        work = tempfile.mkdtemp(prefix="save-", dir=scratch)
        path = os.path.join(work, "rida.ini")
        with open(path, "wb") as f:
            f.write(image)
        with session_for(work, "/l") as s:
            s.wait_text("伊達 政宗")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("99")
            s.wait_text("->99")  # typed apart from Enter: the two in one read would be a paste
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 1) == "> 99", "99 as entry 1's gold")
            s.keys("s")
            s.wait_text(QUESTION)
            s.keys("Escape", "Enter", "y")
            s.text("1")
            s.wait_text("セーブしました。")
            s.leave()
        with open(path, "rb") as f:
            return f.read()

    def test_keys_typed_while_the_save_message_shows_are_keys(self):
        """On wine's console, which marks no paste, keys typed 40 ms apart during the save's half
        second are keys: Right Enter 2 Enter stores 2 as gold."""
        with Session.exe(self.work) as s:
            s.wait_text("摂津")
            s.keys("s")  # no file yet: saved without a question
            s.wait_text("セーブしました。")
            for key in ("Right", "Enter", "2", "Enter"):
                s.keys(key)
                time.sleep(0.04)
            s.wait_for(lambda sc: field(sc[2], 1)[1:] == "  2", "2 stored as gold")
            s.leave_dropping_changes()

    def test_s_then_1_writes_the_file_byte_for_byte(self):
        self.assertEqual(self.run_save(Session.exe, sane_image()), self.saved_image())

    @staticmethod
    def saved_image():
        image = sane_image()
        return image[:GOLD] + (99).to_bytes(2, "little") + image[GOLD + 2:]

    def test_a_read_only_file_is_refused_and_kept(self):
        image = patterned_image()
        with open(self.path, "wb") as f:
            f.write(image)
        os.chmod(self.path, 0o444)
        with Session.exe(self.work, "/l") as s:
            s.wait_for(lambda sc: "|" in sc[17], "the table")
            s.keys("s")
            s.wait_text(QUESTION)
            s.text("1")
            s.wait_text("セーブできません。")
            s.leave()
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), image)
        self.assertEqual(sorted(os.listdir(self.work)), ["rida.ini"])

    def test_text_before_the_table_screen_reaches_the_console_in_japanese(self):
        with Session.exe(self.work, "/?") as s:
            screen = s.wait_text("[exit 0]")
            self.assertIn("vudaz　データユーティリティ", screen[0])
            self.assertIn("/l　rida.iniからデータを読み込む", "".join(screen))
        for args, status, text in ((("/l",), 1, "rida.iniを読めません"),
                                   (("/l",), 1, "rida.ini: no such file"),
                                   (("--export",), 1, "rida.ini: no such file"),
                                   (("--help",), 0, "Ctrl-U\u3000\u3000\u3000\u3000\u3000\u3000\u3000 行全体を消す")):
            with self.subTest(args=args), Session.exe(self.work, *args) as s:
                screen = s.wait_text(f"[exit {status}]")
                self.assertIn(text, "".join(screen))

    def test_ctrl_l_draws_the_table_again_and_then_nothing(self):
        with Session.exe(self.work) as s:
            before = s.wait_for(lambda sc: any("摂津" in line for line in sc) and UNCHANGED in sc[24],
                                "the first screen")
            s.keys("C-l")
            time.sleep(0.3)
            # A redraw that never ends blanks the rows every half second.
            for _ in range(30):
                self.assertEqual(s.screen(), before)
                time.sleep(0.05)
            s.leave()

    def test_text_for_a_person_to_a_file_or_a_pipe_in_the_consoles_code_page(self):
        with open(self.path, "wb") as f:
            f.write(sane_image())
        # Under a Japanese locale wine's console reads code page 932, as a Japanese console does.
        run = " ".join(shlex.quote(a) for a in ("env", "LANG=ja_JP.UTF-8", "LC_ALL=ja_JP.UTF-8",
                                                 os.path.abspath(WINE_RUN), EXE))
        command = (f"{run} /? > help.txt && {run} /? | cat > piped.txt && {run} --export > data.csv && "
                   f"{run} --export | cat > piped.csv")
        with Session(self.work, command) as s:
            s.wait_text("[exit 0]")
        usage = "vudaz　データユーティリティ\r\nUsage : ZERARIRI [/?] [/l]\r\n"
        for name in ("help.txt", "piped.txt"):
            with open(os.path.join(self.work, name), "rb") as f:
                self.assertTrue(f.read().startswith(usage.encode("cp932")), f"{name} is not in code page 932")
        for name in ("data.csv", "piped.csv"):
            with open(os.path.join(self.work, name), "rb") as f:
                self.assertTrue(f.read().startswith("国番号,国名,".encode("utf-8")), f"{name} is not UTF-8")


    def test_the_table_in_english_under_an_english_locale(self):
        # The messages' locale alone: wine's console then still writes the terminal's UTF-8.
        run = " ".join(shlex.quote(a) for a in ("env", "-u", "LC_ALL", "LANG=C.UTF-8", "LC_MESSAGES=en_US.UTF-8",
                                                 os.path.abspath(WINE_RUN), EXE))
        with Session(self.work, run) as s:
            screen = s.wait_text("Esc:quit")
            self.assertEqual(screen[1].rstrip(),
                             "    No.|Province |Gold|Rice|Town|Koku|Loyl|Trps|Trng|   Daimyo   |Pol.|War |Chr.")
            self.assertTrue(screen[24].startswith("Built-in Unchanged Arrows Space:edit"), screen[24])
            self.assertEqual(misaligned(screen[2:18]), [])
            s.keys("Escape")
            s.wait_text("[exit 0]")

    def test_l_loads_the_rida_ini_beside_a_program_started_without_arguments(self):
        # As a double click starts it: no /l, the built-in table, and l to load the file.
        with open(self.path, "wb") as f:
            f.write(sane_image())
        with Session.exe(self.work) as s:
            s.wait_for(lambda sc: sc[24].startswith("内蔵データ(rida.ini未読込) 変更無"), "the hint to load the file")
            s.keys("l")
            screen = s.wait_for(lambda sc: "摂津" not in "".join(sc) and sc[24].startswith("rida.ini 変更無"),
                                "the file's table, named on the status line")
            self.assertEqual(field(screen[3], 0).strip(), "奥羽")
            self.assertEqual(misaligned(screen[2:18]), [])
            s.leave()
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), sane_image(), "loading writes nothing")


if __name__ == "__main__":
    unittest.main()
