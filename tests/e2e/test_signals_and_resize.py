"""Signals, suspending and resizing in a real terminal: the terminal always comes back sane."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import termios
import time
import unittest

from tmux_session import BINARY, MARKERS, TmuxSession, cell_text, entry_number, field, row_start, wait_until


def editor_pid(session):
    """The editor's process: the child of the pane's shell."""
    return int(wait_until(lambda: subprocess.run(["pgrep", "-P", str(session.pane_pid()), "-x", "zerariri"],
                                                 capture_output=True, text=True).stdout.split(),
                          "the editor to run")[0])


def fill(fd):
    """Writes to the non-blocking fd until it takes no more; says whether it took anything."""
    took = False
    try:
        while True:
            took = os.write(fd, b"x" * 4096) > 0 or took
    except BlockingIOError:
        return took


SLOW_FSYNC_TELLS = "SLOW_FSYNC_TELLS"


def slow_fsync_library(folder):
    """Builds in folder a library to put before the C library's, whose fsync waits 30 ms before it
    syncs: the emergency copy's write slowed. Where $SLOW_FSYNC_TELLS names a descriptor, each fsync
    first writes a byte to it, so that a test knows the copy is under way. None without a C compiler."""
    source, library = os.path.join(folder, "slow_fsync.c"), os.path.join(folder, "slow_fsync.so")
    with open(source, "w") as f:
        f.write("#define _GNU_SOURCE\n#include <dlfcn.h>\n#include <stdlib.h>\n#include <time.h>\n"
                "#include <unistd.h>\n"
                "int fsync(int fd) { const char* tells = getenv(\"" + SLOW_FSYNC_TELLS + "\");\n"
                "  if (tells) write(atoi(tells), \"s\", 1);\n"
                "  struct timespec t = {0, 30000000}; nanosleep(&t, 0);\n"
                "  return ((int (*)(int))dlsym(RTLD_NEXT, \"fsync\"))(fd); }\n")
    made = shutil.which("cc") and subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source, "-ldl"]).returncode == 0
    return library if made else None


def with_library(env, library):
    """env with library put before the C library's."""
    env = dict(env, LD_PRELOAD=library)
    # a sanitized build wants its runtime first, and refuses to start behind it
    env["ASAN_OPTIONS"] = ":".join(filter(None, (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0")))
    return env


def write_foreign_text(session):
    """Text of another program on the editor's terminal, over the rows it drew, at the place
    of the notice and beyond the 80 columns."""
    with open(session.info("#{pane_tty}"), "w") as tty:
        tty.write("\x1b[1;1HFOREIGN\x1b[2;3HFOREIGN\x1b[3;70HFOREIGN TEXT FOREIGN")


class Signals(unittest.TestCase):
    def assert_sane(self, session, modes):
        flat = " " + modes.replace("\n", " ") + " "
        for mode in ("icanon", "echo", "icrnl", "isig", "opost", "ixon"):
            self.assertIn(" " + mode + " ", flat.replace(";", " "), mode)
        self.assertEqual(session.info("#{cursor_flag} #{alternate_on}"), "1 0")

    def test_fatal_signals_restore_the_terminal(self):
        cases = [("C-c", signal.SIGINT)] + [
            signal.SIGTERM, signal.SIGHUP, signal.SIGSEGV, signal.SIGABRT, signal.SIGPIPE, signal.SIGUSR1,
            signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGRTMIN + 1]
        for case in cases:
            how, sig = case if isinstance(case, tuple) else (case, case)
            status = 128 + sig
            with self.subTest(signal=how), TmuxSession.editor() as s:
                s.wait_text("摂津")
                s.keys("Right")
                if isinstance(how, str):
                    s.keys(how)
                else:
                    os.kill(editor_pid(s), how)
                screen = s.wait_text(f"[exit {status}]")
                self.assert_sane(s, s.stty_after())
                self.assertFalse(any("摂津" in line for line in screen))

    def test_a_signal_ends_the_editor_while_its_output_is_stopped(self):
        """As after Ctrl-S: every write to the terminal would wait until output goes on."""
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=sig.name), TmuxSession.editor() as s:
                s.wait_text("摂津")
                pid = editor_pid(s)
                fd = os.open(s.info("#{pane_tty}"), os.O_RDWR | os.O_NOCTTY)
                try:
                    termios.tcflow(fd, termios.TCOOFF)
                finally:
                    os.close(fd)
                os.kill(pid, sig)
                start = time.monotonic()
                wait_until(lambda: not os.path.exists(f"/proc/{pid}"), "the editor to end", seconds=1)
                self.assertLess(time.monotonic() - start, 1)
                screen = s.wait_text(f"[exit {128 + sig}]")
                self.assert_sane(s, s.stty_after())
                self.assertFalse(any("摂津" in line for line in screen))

    def test_a_terminal_that_takes_nothing_does_not_hold_the_editor(self):
        """A stalled link: a pseudo-terminal whose other side stops reading, its buffer full, so every
        write to it would wait for ever. The way out gives up on the terminal within a second, and a
        second signal ends it at once; the emergency copy is on disk either way."""
        work = tempfile.mkdtemp(prefix="zerariri-e2e-stalled-")
        self.addCleanup(shutil.rmtree, work)
        for signals in ((signal.SIGTERM,), (signal.SIGTERM, signal.SIGHUP), (signal.SIGHUP, signal.SIGINT)):
            with self.subTest(signals=[s.name for s in signals]):
                master, slave = os.openpty()
                editor = subprocess.Popen([os.path.abspath(BINARY)], stdin=slave, stdout=slave, stderr=slave,
                                          cwd=work, env=dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8"))
                self.addCleanup(os.close, master)
                shown = bytearray()

                def read_until(text):
                    def seen():
                        while select.select([master], [], [], 0.05)[0]:
                            shown.extend(os.read(master, 65536))
                        return text.encode() in shown
                    wait_until(seen, repr(text))

                read_until("摂津")
                for keys in (b"\x1bOC", b" ", b"500\r"):
                    os.write(master, keys)
                    time.sleep(0.1)
                read_until("未保存")
                # From here on nobody reads the master: fill what the terminal holds, until even after
                # a pause (in which the kernel moves bytes on to the other side) it takes nothing.
                filler = os.open(os.ttyname(slave), os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
                os.close(slave)
                try:
                    while fill(filler):
                        time.sleep(0.1)
                finally:
                    os.close(filler)
                start = time.monotonic()
                os.kill(editor.pid, signals[0])
                if len(signals) > 1:
                    time.sleep(0.1)
                    os.kill(editor.pid, signals[1])
                try:
                    status = editor.wait(5)
                except subprocess.TimeoutExpired:
                    editor.kill()
                    editor.wait()
                    self.fail("the editor hung on the terminal")
                self.assertLess(time.monotonic() - start, 1)
                self.assertEqual(status, -signals[-1])
                copy = os.path.join(work, "rida.ini.save")
                with open(copy, "rb") as f:
                    self.assertEqual(len(f.read()), 1856)
                os.remove(copy)

    def test_a_second_signal_during_the_copy_costs_neither_the_screen_nor_the_line(self):
        """An impatient double Ctrl-C: the second signal comes 1 ms after the first, or while the
        copy is being written (its sync slowed by a library put before the C library's), 50 times
        each. Every time the alternate screen is left, the cursor shown, the line names the copy,
        and then the second signal ends the editor."""
        work = tempfile.mkdtemp(prefix="zerariri-e2e-second-")
        self.addCleanup(shutil.rmtree, work)
        slow = slow_fsync_library(work)
        for slowed, gap in ((False, 0.001), (True, 0.01)):
            with self.subTest(slowed=slowed):
                if slowed and not slow:
                    self.skipTest("no C compiler to build the library that slows the copy")
                env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
                if slowed:
                    env = with_library(env, slow)
                for _ in range(50):
                    master, slave = os.openpty()
                    editor = subprocess.Popen([os.path.abspath(BINARY)], stdin=slave, stdout=slave,
                                              stderr=subprocess.PIPE, cwd=work, env=env)
                    os.close(slave)
                    shown = bytearray()

                    def read_until(text):
                        def seen():
                            while select.select([master], [], [], 0.01)[0]:
                                try:
                                    shown.extend(os.read(master, 65536))
                                except OSError:
                                    return True
                            return text.encode() in shown
                        wait_until(seen, repr(text))

                    try:
                        read_until("摂津")
                        for keys in (b"\x1bOC", b" ", b"500\r"):
                            os.write(master, keys)
                            time.sleep(0.02)
                        read_until("未保存")
                        mark = len(shown)
                        editor.send_signal(signal.SIGINT)
                        time.sleep(gap)
                        editor.send_signal(signal.SIGINT)
                        err = editor.stderr.read().decode()
                        status = editor.wait(5)
                        read_until("\x00")  # what is left, up to the end of the terminal
                    finally:
                        editor.stderr.close()
                        os.close(master)
                    self.assertEqual(status, -signal.SIGINT)
                    self.assertEqual(err, "zerariri: the unsaved changes are in rida.ini.save\n")
                    after = bytes(shown[mark:])
                    self.assertIn(b"\x1b[?1049l", after, "the alternate screen left")
                    self.assertIn(b"\x1b[?25h", after, "the cursor shown")
                    os.remove(os.path.join(work, "rida.ini.save"))

    def test_sigxfsz_is_ignored(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            os.kill(editor_pid(s), signal.SIGXFSZ)
            s.keys("Right")
            s.wait_for(lambda sc: cell_text(sc[2], MARKERS[1], MARKERS[1]) == ">", "the marker moved after the signal")
            s.leave()

    def test_suspend_and_resume_redraw_the_screen(self):
        with TmuxSession("bash --norc --noprofile -i") as s:
            s.text(f"PS1='$ '; {os.path.abspath(BINARY)}")
            s.keys("Enter")
            before = s.wait_text("摂津")
            s.keys("Right", "Down")
            before = s.wait_for(lambda sc: cell_text(sc[3], MARKERS[1], MARKERS[1]) == ">", "the marker on entry 2")
            s.keys("C-z")
            s.wait_text("Stopped")
            self.assertEqual(s.info("#{cursor_flag} #{alternate_on}"), "1 0")
            s.text("fg")
            s.keys("Enter")
            after = s.wait_text("摂津")
            self.assertEqual(after, before)
            s.keys("Down")
            s.wait_for(lambda sc: cell_text(sc[4], MARKERS[1], MARKERS[1]) == ">", "keys work again")


class Resizing(unittest.TestCase):
    def test_shrink_and_grow_keep_the_selection(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.keys(*["Down"] * 14)
            s.wait_for(lambda sc: cell_text(sc[16], MARKERS[0], MARKERS[0]) == ">", "the marker on entry 15")
            s.resize(80, 12)
            screen = s.wait_for(lambda sc: row_start(sc[9], 0) == "     15|>", "entry 15 on the last table row")
            self.assertEqual([entry_number(screen[r]).strip() for r in range(2, 10)],
                             [str(n) for n in range(8, 16)])
            self.assertIn("<<< vudaz", screen[0])
            s.resize(80, 25)
            screen = s.wait_for(lambda sc: entry_number(sc[17]) == "     16", "all entries again")
            self.assertEqual(entry_number(screen[2]), "      1")
            self.assertEqual(row_start(screen[16], 0), "     15|>")

    def test_too_small_then_large_enough(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.resize(60, 25)
            s.wait_text("画面が小さすぎます（80x5 以上）")
            s.resize(26, 25)  # the notice is cut at a whole character: 以 would need columns 25 and 26
            screen = s.wait_for(lambda sc: sc[0].rstrip() == "画面が小さすぎます（80x5", "the notice cut to the width")
            self.assertTrue(all(line.strip() == "" for line in screen[1:]), screen)
            s.resize(80, 25)
            screen = s.wait_text("摂津")
            self.assertEqual(row_start(screen[2], 0), "      1|>")

    def test_too_small_leaves_nothing_beside_the_notice(self):
        """From 80x25 to 60x5 and 79x4 and back, with another program's text written on the terminal
        in between: each size shows the notice alone, Ctrl-L repaints it, and the table comes back
        whole."""
        notice = "画面が小さすぎます（80x5 以上）"

        def notice_alone(sc):
            return sc[0].rstrip() == notice and all(line.strip() == "" for line in sc[1:])

        with TmuxSession.editor() as s:
            s.keys("Down")
            table = s.wait_for(lambda sc: row_start(sc[3], 0) == "      2|>", "the marker on entry 2")
            s.resize(60, 5)
            s.wait_for(notice_alone, "the notice alone at 60x5")
            write_foreign_text(s)
            s.wait_text("FOREIGN")
            s.resize(79, 4)
            s.wait_for(notice_alone, "the notice alone at 79x4")
            write_foreign_text(s)
            s.wait_text("FOREIGN")
            s.keys("C-l")
            s.wait_for(notice_alone, "the notice alone after Ctrl-L")
            write_foreign_text(s)
            s.wait_text("FOREIGN")
            s.resize(80, 25)
            self.assertEqual(s.wait_for(lambda sc: sc == table, "the table as it was"), table)

    def test_ctrl_l_repaints_in_every_state(self):
        """What another program wrote on the terminal goes at Ctrl-L, on the table, in a prompt and at
        a question, and the state stays as it was."""
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            for state, keys, shown in (("the table", ["Right"], "摂津"),
                                       ("a prompt", ["Space", "1", "2"], "数値 (cancel='/') ->12"),
                                       ("a question", ["Enter", "Escape"], "変更を保存せずに終了しますか？")):
                with self.subTest(state=state):
                    s.keys(*keys)
                    before = s.wait_text(shown)
                    cursor = s.cursor()
                    if not cursor[2]:
                        cursor = (None, None, False)  # a hidden cursor stands anywhere
                    write_foreign_text(s)
                    s.wait_text("FOREIGN")
                    s.keys("C-l")
                    self.assertEqual(s.wait_for(lambda sc: sc == before, "the screen as it was"), before)
                    self.assertEqual(s.cursor() if cursor[2] else (None, None, s.cursor()[2]), cursor)
            s.keys("1")  # Ctrl-L answered nothing: the question takes its answer still
            s.wait_text("[exit 0]")

    def test_resize_during_a_prompt_keeps_the_typed_text(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.keys("Space")
            s.wait_text("名称 (cancel='/') ->")
            s.text("北条")
            s.wait_text("->北条")
            s.resize(80, 12)
            s.wait_for(lambda sc: "名称 (cancel='/') ->北条" in sc[10], "the prompt on the new prompt row")
            self.assertEqual(s.cursor(), (24, 10, True))
            s.text("国")
            s.keys("Enter")
            s.wait_for(lambda sc: field(sc[2], 0) == ">  北条国", "the name stored")


if __name__ == "__main__":
    unittest.main()
