"""Loading and saving rida.ini with the real binary in a real terminal."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import (BINARY, BUILT_IN, ENV, IMAGE_SIZE, NOT_LOADED_QUESTION, PROMPT_ROW, QUESTION, UNCHANGED,
                          TmuxSession, field, file_size, wait_until)

DROP_QUESTION = "変更を捨てて読み込みますか？(Yes=1/No=2)"
CHANGED_QUESTION = "rida.iniは他のプログラムが変更しました。上書きしますか？(Yes=1/No=2)"

GOLD, RICE = 20, 22  # offsets of the first province's gold and rice in the file


class DataFile(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-e2e-data-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.path = os.path.join(self.work, "rida.ini")

    def contents(self, path=None):
        """What rida.ini (or the file at path) holds, or None where there is none."""
        path = path or self.path
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def save_defaults(self):
        """Saves the built-in scenario with s, where no file exists yet, and returns its bytes."""
        with TmuxSession.editor(cwd=self.work) as s:
            s.wait_text("摂津")
            s.keys("s")
            wait_until(lambda: file_size(self.path) == IMAGE_SIZE, "s to write the file")
            s.leave()
        return self.contents()

    def test_load_edit_and_save(self):
        image = bytearray(self.save_defaults())
        image[GOLD:GOLD + 2] = (99).to_bytes(2, "little")
        with open(self.path, "wb") as f:
            f.write(image)

        with TmuxSession.editor("/l", cwd=self.work) as s:
            screen = s.wait_text("摂津")
            self.assertEqual(field(screen[2], 1), "  99")
            s.keys("Right", "Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("120")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 2)[1:] == "120", "rice of entry 1 at 120")
            s.keys("s")
            s.wait_text(QUESTION)
            s.keys("1")
            image[RICE:RICE + 2] = (120).to_bytes(2, "little")
            wait_until(lambda: self.contents() == image, "rida.ini to hold the new rice")
            s.wait_for(lambda sc: sc[23].strip() == "", "the message row blanked after the save")
            s.leave()

    def gold_on_disk(self):
        return int.from_bytes(self.contents()[GOLD:GOLD + 2], "little", signed=True)

    def test_a_second_saver_is_asked_before_it_overwrites_the_first(self):
        """Two editors on one file, and an --import during an edit: whoever saves second is
        asked the changed-file question; 2 keeps the other's file, 1 writes over it."""
        self.save_defaults()
        with TmuxSession.editor("/l", cwd=self.work) as a, TmuxSession.editor("/l", cwd=self.work) as b:
            a.wait_text("摂津")
            b.wait_text("摂津")
            b.set_gold("111")
            b.keys("s")
            b.wait_text(QUESTION)  # B saves first: the usual question
            b.keys("1")
            wait_until(lambda: self.gold_on_disk() == 111, "B's save")

            a.set_gold("222")
            a.keys("s")
            a.wait_text(CHANGED_QUESTION)
            a.keys("2")
            a.wait_for(lambda sc: "保存せず:他で変更済" in sc[24], "the status line to keep the outcome")
            self.assertEqual(self.gold_on_disk(), 111, "2 keeps B's file")
            a.keys("s")
            a.wait_text(CHANGED_QUESTION)
            a.keys("1")
            wait_until(lambda: self.gold_on_disk() == 222, "A's save over B's")
            a.wait_for(lambda sc: sc[24].startswith("rida.ini 変更無"), "A's status after its save")

            # An --import while A edits: A's next save is asked about it.
            csv = os.path.join(self.work, "one.csv")
            with open(csv, "w", encoding="utf-8") as f:
                f.write("国番号,金\n1,333\n")
            done = subprocess.run([BINARY, "--import", "one.csv"], cwd=self.work, env=ENV,
                                  capture_output=True, timeout=10, check=False)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(self.gold_on_disk(), 333)
            a.set_gold("444")
            a.keys("s")
            a.wait_text(CHANGED_QUESTION)
            a.keys("2")
            a.wait_for(lambda sc: "保存せず" in sc[24], "A's status after keeping the import")
            self.assertEqual(self.gold_on_disk(), 333, "2 keeps the import's file")
            a.leave_dropping_changes()
            b.leave()

    def test_a_failed_load_ends_before_the_screen(self):
        def short():
            with open(self.path, "wb") as f:
                f.write(b"\0" * (IMAGE_SIZE - 1))

        # The line standard output has always had, then the file and why from standard error.
        cases = [("missing", lambda: None, "rida.iniを読めません", "rida.ini: no such file"),
                 ("short", short, "ファイルを読めません。", "rida.ini: 1855 bytes, fewer than 1856"),
                 ("a FIFO, which must not be waited on", lambda: os.mkfifo(self.path), "rida.iniを読めません",
                  "rida.ini: not a regular file"),
                 ("a dangling link", lambda: os.symlink("gone.ini", self.path), "rida.iniを読めません",
                  'rida.ini: no such file; the link\'s target "gone.ini" is missing')]
        for what, make, message, reason in cases:
            with self.subTest(what):
                if os.path.lexists(self.path):
                    os.remove(self.path)
                make()
                with TmuxSession.editor("-l", cwd=self.work) as s:
                    screen = s.wait_text("[exit 1]")
                    self.assertEqual([line.rstrip() for line in screen[:3]], [message, reason, "[exit 1]"])
                    self.assertEqual(s.info("#{alternate_on}"), "0")

    def mod(self, gold):
        """The built-in scenario with the first province's gold changed, as a player's mod."""
        image = bytearray(self.save_defaults())
        image[GOLD:GOLD + 2] = gold.to_bytes(2, "little")
        return bytes(image)

    def test_a_file_given_alone_opens_it_and_is_saved_to(self):
        # As a file manager's "open with" passes it: the path alone.
        mod = self.mod(99)
        os.remove(self.path)
        mod_path = os.path.join(self.work, "mod.ini")
        with open(mod_path, "wb") as f:
            f.write(mod)
        with TmuxSession.editor(mod_path, cwd=self.work) as s:
            screen = s.wait_text("摂津")
            self.assertEqual(field(screen[2], 1), "  99")
            # the path shown whole, or from its end after "..." where the line has no room for it all
            shown = screen[24].split(f" {UNCHANGED}")[0]
            tail = shown.removeprefix("...")
            self.assertTrue(shown == mod_path or shown.startswith("...") and mod_path.endswith(tail), screen[24])
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("120")
            s.keys("Enter", "s")
            # the path whole again, or its end after "..." where the question row is too short
            # for it (a long $TMPDIR)
            screen = s.wait_text("mod.iniを上書きしますか？")
            asked = next(row for row in screen if "を上書きしますか？" in row).strip().split("を上書きしますか？")[0]
            self.assertTrue(asked == mod_path or asked.startswith("...") and mod_path.endswith(asked[3:]), asked)
            s.keys("1")
            expected = bytearray(mod)
            expected[GOLD:GOLD + 2] = (120).to_bytes(2, "little")
            wait_until(lambda: self.contents(mod_path) == expected, "mod.ini to hold the new gold")
            s.leave()
        self.assertIsNone(self.contents(), "rida.ini is left alone")

    def test_l_on_the_table_loads_the_file_the_status_line_names(self):
        mod = self.mod(99)
        with open(self.path, "wb") as f:
            f.write(mod)
        with TmuxSession.editor(cwd=self.work) as s:
            screen = s.wait_text("摂津")
            self.assertEqual(field(screen[2], 1), "  42")
            self.assertTrue(screen[24].startswith(f"{BUILT_IN}(rida.ini未読込) {UNCHANGED}"), screen[24])
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            s.text("500")
            s.keys("Enter", "l")
            s.wait_text(DROP_QUESTION)
            s.keys("1")
            screen = s.wait_for(lambda sc: field(sc[2], 1) == "> 99", "the file's gold")
            self.assertTrue(screen[24].startswith(f"rida.ini {UNCHANGED}"), screen[24])
            self.assertEqual(screen[PROMPT_ROW].strip(), "")
            os.remove(self.path)
            s.keys("l")
            s.wait_text("rida.iniを読めません rida.ini: no such file")
            self.assertEqual(field(s.screen()[2], 1), "> 99")
            s.leave()


    def test_a_file_size_limit_fails_the_save_and_keeps_the_file(self):
        old = bytes(range(256)) * 7 + bytes(IMAGE_SIZE - 7 * 256)
        second_name = os.path.join(self.work, "other.ini")
        for what, hard_link in [("a file of its own", False), ("a file with a second name", True)]:
            with self.subTest(what):
                for path in (self.path, second_name):
                    if os.path.lexists(path):
                        os.remove(path)
                with open(self.path, "wb") as f:
                    f.write(old)
                if hard_link:
                    os.link(self.path, second_name)
                with TmuxSession.editor(cwd=self.work, setup="ulimit -f 1") as s:
                    s.wait_text("摂津")
                    s.keys("s")
                    s.wait_text(NOT_LOADED_QUESTION)
                    s.keys("1")
                    s.wait_text("ファイルを作れません。")
                    with open(self.path, "rb") as f:
                        self.assertEqual(f.read(), old)
                    self.assertEqual(sorted(os.listdir(self.work)),
                                     ["other.ini", "rida.ini"] if hard_link else ["rida.ini"])
                    s.leave()

if __name__ == "__main__":
    unittest.main()
