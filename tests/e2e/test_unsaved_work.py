"""Work that is not saved: the status line, the changed values' attribute, the question before Esc
drops changes, the bell on a refused line, the emergency copy, and the backup of the session's first save."""

import contextlib
import os
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from tmux_session import (BINARY, BUILT_IN, CHANGED, LEAVE_QUESTION, MARKERS, NUMBER_RULE, PROMPT_ROW, TABLE_KEYS,
                          TmuxSession, UNCHANGED, field, folder_for_every_user, marker_at, wait_until)
from test_signals_and_resize import SLOW_FSYNC_TELLS, editor_pid, slow_fsync_library, with_library

COPY_NOTE = "zerariri: the unsaved changes are in "


class UnsavedWork(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-e2e-unsaved-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def names(self):
        return sorted(os.listdir(self.work))

    def test_status_and_changed_values_follow_edits_and_saves(self):
        with TmuxSession.editor(cwd=self.work) as s:
            screen = s.wait_text("摂津")
            self.assertEqual(screen[24].rstrip(), f"{BUILT_IN} {UNCHANGED} {TABLE_KEYS}")
            s.set_gold("500")
            screen = s.wait_for(lambda sc: CHANGED in sc[24], "the status line to say so")
            row = s.screen_with_attributes()[2]
            self.assertIn("\x1b[1m\x1b[33m500", row)  # bold yellow where the terminal has colours
            s.set_gold("42")  # the old value back: nothing to save
            s.wait_for(lambda sc: UNCHANGED in sc[24], "the status line unchanged again")
            self.assertNotIn("\x1b[33m", s.screen_with_attributes()[2])
            s.set_gold("7")
            s.keys("s")
            s.wait_for(lambda sc: sc[24].startswith(f"rida.ini {UNCHANGED}"), "the file named after the save")
            self.assertNotIn("\x1b[33m", s.screen_with_attributes()[2])
            s.leave()
        # Started again without /l beside that file, the built-in table says the file is not loaded.
        with TmuxSession.editor(cwd=self.work) as s:
            screen = s.wait_text("摂津")
            self.assertTrue(screen[24].startswith(f"{BUILT_IN}(rida.ini未読込) {UNCHANGED}"), screen[24])
            s.leave()

    def test_esc_asks_before_unsaved_changes_and_a_refused_line_rings(self):
        with TmuxSession.editor(cwd=self.work) as s:
            s.wait_text("摂津")
            s.keys("Right", "Space")
            s.wait_text("数値 (cancel='/') ->")
            self.assertEqual(s.info("#{window_bell_flag}"), "0")
            s.text("1000")
            s.keys("Enter")
            s.wait_for(lambda sc: s.info("#{window_bell_flag}") == "1", "the bell for 1000")
            s.wait_text("1 奥羽 金 1000: " + NUMBER_RULE)
            s.keys("BSpace", "BSpace", "BSpace", "BSpace")
            s.wait_for(lambda sc: sc[PROMPT_ROW].rstrip() == "数値 (cancel='/') ->", "the line mended")
            s.text("500")
            s.keys("Enter", "Escape")
            s.wait_text(LEAVE_QUESTION)
            s.keys("y", "Enter", "2")
            s.wait_for(lambda sc: sc[PROMPT_ROW].strip() == "", "the question gone")
            s.keys("Escape")
            s.wait_text(LEAVE_QUESTION)
            s.keys("Escape")
            s.wait_for(lambda sc: sc[PROMPT_ROW].strip() == "", "the question gone after Esc")
            s.keys("Right")
            s.wait_for(lambda sc: marker_at(sc, MARKERS[2], 2), "the table taking keys again")
            s.leave_dropping_changes()
        self.assertEqual(self.names(), [])

    def copy_on(self, how, edit=True):
        """Runs the editor, edits the gold of entry 1 when edit is set, and ends it by how: a key or a
        signal. Returns the screen the shell shows afterwards, and the exit status it printed."""
        with TmuxSession.editor(cwd=self.work) as s:
            s.wait_text("摂津")
            if edit:
                s.set_gold("500")
            if isinstance(how, str):
                s.keys(how)
            else:
                os.kill(editor_pid(s), how)
            screen = s.wait_text("[exit ")
            status = [line for line in screen if "[exit " in line][0].strip()
            return screen, status

    def what_s_writes(self):
        """The file that s writes for the same edit."""
        folder = tempfile.mkdtemp(prefix="zerariri-e2e-saved-", dir=self.work)
        with TmuxSession.editor(cwd=folder) as s:
            s.wait_text("摂津")
            s.set_gold("500")
            s.keys("s")
            s.wait_for(lambda sc: sc[24].startswith("rida.ini"), "the save")
            s.leave()
        with open(os.path.join(folder, "rida.ini"), "rb") as f:
            saved = f.read()
        shutil.rmtree(folder)
        return saved

    def test_signals_write_an_emergency_copy_beside_the_file(self):
        saved = self.what_s_writes()
        copies = []
        for how, status in (("C-c", 128 + signal.SIGINT), (signal.SIGTERM, 128 + signal.SIGTERM),
                            (signal.SIGHUP, 128 + signal.SIGHUP), (signal.SIGQUIT, 128 + signal.SIGQUIT)):
            with self.subTest(signal=how):
                name = "rida.ini.save" + (f".{len(copies)}" if copies else "")
                screen, exit_line = self.copy_on(how)
                self.assertEqual(exit_line, f"[exit {status}]")
                self.assertTrue(any(line.strip() == COPY_NOTE + name for line in screen), screen)
                self.assertEqual(self.read(name), saved)
                copies.append(name)
        # Without changes, nothing is written.
        self.copy_on(signal.SIGTERM, edit=False)
        self.assertEqual(self.names(), sorted(copies))

    def test_end_of_input_writes_an_emergency_copy(self):
        """A terminal that goes away without a hang-up signal: the editor on a pseudo-terminal that
        is not its controlling terminal, whose other side is closed."""
        saved = self.what_s_writes()
        with open(self.path("rida.ini.save"), "wb") as f:
            f.write(b"older copy")
        for edit, expected in ((True, "rida.ini.save.1"), (False, None)):
            with self.subTest(edit=edit):
                env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
                with self.on_a_pty([os.path.abspath(BINARY)], self.work, env, edit=edit) as editor:
                    pass
                err = editor.stderr.read().decode()
                self.assertEqual(editor.wait(10), 1 if edit else 0)
                if expected:
                    self.assertEqual(err, COPY_NOTE + expected + "\n")
                    self.assertEqual(self.read(expected), saved)
                else:
                    self.assertEqual(err, "")
        self.assertEqual(self.read("rida.ini.save"), b"older copy")
        self.assertEqual(self.names(), ["rida.ini.save", "rida.ini.save.1"])

    def test_a_signal_during_the_end_of_input_s_copy_waits_for_the_copy_and_its_line(self):
        """The hang-up that follows the end of input, or a kill, while the editor writes its copy: a
        library put before the C library's slows the copy's syncs and tells of each, and the signal
        comes in the sync of the file or in that of its folder; 25 times each of SIGHUP and SIGTERM.
        Every time the copy is written once, whole, the line names it, and then the signal ends the
        editor."""
        saved = self.what_s_writes()
        tools = tempfile.mkdtemp(prefix="zerariri-e2e-slow-")
        self.addCleanup(shutil.rmtree, tools)
        library = slow_fsync_library(tools)
        if library is None:
            self.skipTest("no C compiler to build the library that slows the copy")
        told, tell = os.pipe()
        self.addCleanup(os.close, told)
        self.addCleanup(os.close, tell)
        env = with_library(dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                                **{SLOW_FSYNC_TELLS: str(tell)}), library)
        for run in range(50):
            sig, syncs = (signal.SIGHUP, signal.SIGTERM)[run % 2], 1 + run // 2 % 2
            with self.subTest(run=run, signal=sig.name, syncs=syncs):
                with self.on_a_pty([os.path.abspath(BINARY)], self.work, env, pause=0.02,
                                   pass_fds=(tell,)) as editor:
                    pass
                for _ in range(syncs):
                    self.assertTrue(select.select([told], [], [], 10)[0], "the copy's sync")
                    os.read(told, 1)
                editor.send_signal(sig)
                err = editor.stderr.read().decode()
                self.assertEqual(editor.wait(10), -sig)
                while select.select([told], [], [], 0)[0]:  # the syncs after the signal
                    os.read(told, 64)
                self.assertEqual(err, COPY_NOTE + "rida.ini.save\n")
                self.assertEqual(self.names(), ["rida.ini.save"])
                self.assertEqual(self.read("rida.ini.save"), saved)
                os.remove(self.path("rida.ini.save"))

    def test_a_folder_that_takes_no_copy_sends_it_home(self):
        """The data file's folder is not the user's to write: the copy goes to the home folder, readable
        by the user alone, and the line names it. As root, the editor runs as nobody."""
        saved = self.what_s_writes()
        prefix = []
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                self.skipTest("setpriv is not installed, and root writes into any folder")
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        os.chmod(self.work, 0o755)
        # nobody reaches the home folder by its path, and so through every folder above it
        reachable = folder_for_every_user("zerariri-e2e-home-")
        self.addCleanup(shutil.rmtree, reachable, ignore_errors=True)
        game, home = self.path("game"), os.path.join(reachable, "home")
        for folder in (game, home):
            os.mkdir(folder)
        if os.geteuid() == 0:
            os.chown(home, 65534, 65534)
        os.chmod(home, 0o700)
        os.chmod(game, 0o555)
        env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=home, TMPDIR=self.path("nowhere"))
        with self.on_a_pty(prefix + [os.path.abspath(BINARY)], game, env) as editor:
            editor.send_signal(signal.SIGTERM)
            err = editor.stderr.read().decode()
            self.assertEqual(editor.wait(10), -signal.SIGTERM)
        copy = os.path.join(home, os.path.join(game, "rida.ini").replace("/", "%") + ".save")
        self.assertEqual(err, COPY_NOTE + copy + "\n")
        self.assertEqual(self.read(copy), saved)
        self.assertEqual(os.stat(copy).st_mode & 0o777, 0o600)
        self.assertEqual(os.listdir(game), [])

    @contextlib.contextmanager
    def on_a_pty(self, argv, cwd, env, edit=True, pause=0.1, **popen):
        """The editor on a pseudo-terminal that is not its controlling terminal, its first frame shown
        and, with edit, one value changed (pause between the keys); leaving the block closes the other
        side, which is the end of the editor's input. Its standard error is a pipe."""
        master, slave = os.openpty()
        editor = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=subprocess.PIPE, cwd=cwd, env=env, **popen)
        self.addCleanup(editor.stderr.close)
        os.close(slave)
        shown = bytearray()
        stop = threading.Event()
        reader = threading.Thread(target=self.drain, args=(master, shown, stop))
        reader.start()
        try:
            wait_until(lambda: "摂津".encode() in shown, "the first frame")
            if edit:
                for keys in (b"\x1bOC", b" ", b"500\r"):
                    os.write(master, keys)
                    time.sleep(pause)
                wait_until(lambda: "未保存".encode() in shown, "the change")
            yield editor
        finally:
            # A read still waiting on the other side would keep it open.
            stop.set()
            reader.join(10)
            os.close(master)

    @staticmethod
    def drain(fd, into, stop):
        """What the editor sends, until stop is set or the editor's side is closed."""
        while not stop.is_set():
            if select.select([fd], [], [], 0.05)[0]:
                try:
                    into += os.read(fd, 4096)
                except OSError:  # EIO: nothing holds the other side open any more
                    return

    def test_a_save_over_a_file_keeps_it_as_the_backup(self):
        old = bytes(range(256)) * 7 + bytes(64)  # 1856 bytes
        with open(self.path("rida.ini"), "wb") as f:
            f.write(old)
        with TmuxSession.editor("/l", cwd=self.work) as s:
            s.wait_text("国番号")
            s.keys("s")
            s.wait_text("rida.iniを上書きしますか")
            s.keys("1")
            wait_until(lambda: os.path.exists(self.path("rida.ini~")), "the backup")
            self.assertEqual(self.read("rida.ini~"), old)
            self.assertEqual(self.read("rida.ini"), old)  # loaded and saved unchanged
            # Later saves of the session leave the backup: the file as it was before the first.
            for gold in ("300", "500"):
                s.wait_for(lambda sc: sc[PROMPT_ROW].strip() == "", "the message erased")
                s.set_gold(gold)
                s.keys("s")
                s.wait_text("rida.iniを上書きしますか")
                before = self.read("rida.ini")
                s.keys("1")
                wait_until(lambda: self.read("rida.ini") != before, f"the save of {gold}")
            s.leave()
        self.assertEqual(self.read("rida.ini~"), old)


OFFER = "rida.ini.save に保存されなかった変更があります。戻しますか？(Yes=1/No=2)"


class KeptCopiesFound(unittest.TestCase):
    """The copy that a hang-up left is offered at the next start and after l."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-e2e-kept-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.path = lambda name: os.path.join(self.work, name)
        with TmuxSession.editor(cwd=self.work) as s:  # the built-in scenario as rida.ini
            s.wait_text("摂津")
            s.keys("s")
            s.wait_for(lambda sc: sc[24].startswith("rida.ini"), "the save")
            s.leave()
        with open(self.path("rida.ini"), "rb") as f:
            self.original = f.read()
        time.sleep(0.02)  # the copy newer than the file on any clock's grain
        with TmuxSession.editor("/l", cwd=self.work) as s:
            s.wait_text("摂津")
            s.set_gold("500")
            os.kill(editor_pid(s), signal.SIGHUP)
            s.wait_text("[exit ")
        with open(self.path("rida.ini.save"), "rb") as f:
            self.copy = f.read()

    def test_1_takes_the_copy_as_unsaved_changes_and_a_save_removes_it(self):
        with TmuxSession.editor("/l", cwd=self.work) as s:
            s.wait_text(OFFER)
            s.keys("1")
            screen = s.wait_for(lambda sc: sc[24].startswith(f"rida.ini {CHANGED} rida.ini.saveから "),
                                "the copy's values as unsaved changes")
            self.assertEqual(field(screen[2], 1)[1:], "500")
            self.assertIn("\x1b[1m\x1b[33m500", s.screen_with_attributes()[2])
            s.keys("s")
            s.wait_text("rida.iniを上書きしますか")
            s.keys("1")
            s.wait_for(lambda sc: sc[24].startswith(f"rida.ini {UNCHANGED} {TABLE_KEYS}"), "the save, the copy unnamed")
            s.leave()
        with open(self.path("rida.ini"), "rb") as f:
            self.assertEqual(f.read(), self.copy)
        self.assertEqual(sorted(os.listdir(self.work)), ["rida.ini", "rida.ini~"])

    def test_2_leaves_the_copy_named_and_l_offers_it_again(self):
        for start in (("/l",), ("rida.ini",), ()):
            with self.subTest(start=start), TmuxSession.editor(*start, cwd=self.work) as s:
                s.wait_text(OFFER)
                s.keys("2")
                source = BUILT_IN if not start else "rida.ini"  # its longer forms give way to the copy's name
                screen = s.wait_for(lambda sc: sc[24].startswith(f"{source} {UNCHANGED} rida.ini.saveあり"),
                                    "the copy named on the status line")
                self.assertEqual(field(screen[2], 1)[1:], " 42")
                s.keys("l")
                s.wait_text(OFFER)
                s.keys("Escape")
                s.wait_for(lambda sc: sc[24].startswith(f"rida.ini {UNCHANGED} rida.ini.saveあり"), "left again")
                s.leave()
        with open(self.path("rida.ini.save"), "rb") as f:
            self.assertEqual(f.read(), self.copy)

    def test_a_copy_in_the_home_folder_is_found(self):
        home = self.path("home")
        os.mkdir(home)
        flat = os.path.join(home, self.path("rida.ini").replace("/", "%") + ".save")
        os.rename(self.path("rida.ini.save"), flat)
        with TmuxSession.editor("/l", cwd=self.work, env={"HOME": home}) as s:
            screen = s.wait_text("に保存されなかった変更があります。戻しますか？(Yes=1/No=2)")
            self.assertTrue(screen[PROMPT_ROW].startswith("...") and "%rida.ini.save に" in screen[PROMPT_ROW],
                            screen[PROMPT_ROW])
            s.keys("1")
            s.wait_for(lambda sc: field(sc[2], 1)[1:] == "500", "the copy's gold")
            s.leave_dropping_changes()
        self.assertTrue(os.path.exists(flat), "a copy not saved is kept")

if __name__ == "__main__":
    unittest.main()
