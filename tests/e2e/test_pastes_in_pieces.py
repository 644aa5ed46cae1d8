"""Input as a slow link or a busy machine delivers it, on a pseudo-terminal of the test's own with
no terminal multiplexer's timing in between: a paste that arrives in pieces, and keys that were
already waiting when a question came."""

import array
import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time
import unittest

from tmux_session import BINARY, IMAGE_SIZE, wait_until

ANSWERS = b"(Yes=1/No=2)"
PASTE_ON = b"\x1b[?2004h"
# Prose a user might paste, with the save key and the overwrite answer in it.
PROSE = b"Notes: press s1 to save, 2 to keep.\rThen Esc, and 1 leaves.\r"
PASTE = b"\x1b[200~" + PROSE + b"\x1b[201~"


class PtyEditor:
    """The editor on an 80x25 pseudo-terminal, in folder cwd; what it sends is gathered in shown."""

    def __init__(self, cwd, env=None):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen([os.path.abspath(BINARY)], stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, cwd=cwd,
                                        env=dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8", **(env or {})))
        self.shown = bytearray()
        self.stop = threading.Event()
        self.reader = threading.Thread(target=self.drain)
        self.reader.start()

    def drain(self):
        while not self.stop.is_set():
            if select.select([self.master], [], [], 0.05)[0]:
                try:
                    self.shown += os.read(self.master, 4096)
                except OSError:
                    return

    def write(self, data):
        os.write(self.master, data)

    def waiting(self):
        """How many bytes the editor has not read yet."""
        count = array.array("i", [0])
        fcntl.ioctl(self.slave, termios.FIONREAD, count)
        return count[0]

    def bytes_read(self):
        """How many bytes the editor has read so far, from anything."""
        with open(f"/proc/{self.process.pid}/io") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("rchar:"))

    def wait_shown(self, text, count=1):
        wait_until(lambda: self.shown.count(text) >= count, f"{text!r} shown {count} times",
                   lambda: bytes(self.shown[-400:]).decode(errors="replace"))

    def wait_read(self):
        wait_until(lambda: self.waiting() == 0, "the editor to read its input")

    def running(self):
        return self.process.poll() is None

    def close(self):
        if self.running():
            self.process.kill()
        self.process.wait(10)
        self.stop.set()
        self.reader.join(10)
        os.close(self.master)
        os.close(self.slave)


class InputInPieces(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-e2e-pieces-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.old = bytes(range(256)) * 7 + bytes(IMAGE_SIZE - 7 * 256)
        with open(os.path.join(self.work, "rida.ini"), "wb") as f:
            f.write(self.old)

    def start(self, env=None):
        editor = PtyEditor(self.work, env)
        self.addCleanup(editor.close)
        editor.wait_shown("摂津".encode())
        editor.wait_shown(PASTE_ON)
        return editor

    def assert_file_untouched(self):
        with open(os.path.join(self.work, "rida.ini"), "rb") as f:
            self.assertEqual(f.read(), self.old)
        self.assertEqual(sorted(os.listdir(self.work)), ["rida.ini"])

    def assert_still_takes_keys(self, editor, questions):
        """The save key asks again, 2 keeps the file, and Esc (nothing unsaved) leaves."""
        editor.write(b"s")
        editor.wait_shown(ANSWERS, questions + 1)
        editor.write(b"2")
        editor.wait_read()
        time.sleep(0.1)
        editor.write(b"\x1b")
        self.assertEqual(editor.process.wait(10), 0)
        self.assert_file_untouched()

    def test_a_paste_in_two_pieces_stays_text(self):
        cases = [
            (0.3, PASTE.index(b"s1")),  # in the text, just before the save key
            (1.0, PASTE.index(b"s1") + 1),  # between the save key and the answer
            (1.0, 4),  # inside the start marker
            (0.3, len(PASTE) - 3),  # inside the end marker
        ]
        for gap, at in cases:
            with self.subTest(gap=gap, at=at):
                editor = self.start()
                editor.write(PASTE[:at])
                time.sleep(gap)
                editor.write(PASTE[at:])
                editor.wait_read()
                time.sleep(0.3)
                self.assertNotIn(ANSWERS, editor.shown, "the paste was read as keys")
                self.assertTrue(editor.running())
                self.assert_still_takes_keys(editor, 0)

    def test_a_paste_whose_esc_came_alone_never_reaches_the_shell(self):
        """Over a slow link the Esc of a paste's start mark arrives alone and leaves the editor (the
        table holds nothing unsaved); the rest comes 30 ms, 200 ms or 1 s later, in two pieces.
        Nothing of it is left for the terminal's next reader, the shell."""
        rest = PASTE[1:]
        for gap, inside in ((0.03, 0.05), (0.2, 0.5), (1.0, 0.05)):
            with self.subTest(gap=gap, inside=inside):
                editor = self.start()
                editor.write(b"\x1b")
                time.sleep(gap)
                editor.write(rest[:9])
                time.sleep(inside)  # a paste begun is read to its end mark, however long it pauses
                editor.write(rest[9:])
                self.assertEqual(editor.process.wait(10), 0)
                # The next reader of the terminal: what it would read at once.
                attributes = termios.tcgetattr(editor.slave)
                attributes[3] &= ~(termios.ICANON | termios.ECHO)
                termios.tcsetattr(editor.slave, termios.TCSANOW, attributes)
                time.sleep(0.1)
                self.assertEqual(editor.waiting(), 0, "input left for the shell")
                self.assert_file_untouched()

    def test_s_and_1_in_one_write_leave_the_question_standing(self):
        editor = self.start()
        editor.write(b"s1")
        editor.wait_shown(ANSWERS)
        time.sleep(0.5)
        self.assert_file_untouched()
        self.assertTrue(editor.running())
        editor.write(b"2")
        editor.wait_read()
        time.sleep(0.1)
        self.assert_still_takes_keys(editor, 1)

    def test_a_1_typed_before_the_esc_question_showed_does_not_answer_it(self):
        # An Esc delay long enough to hold the editor up while it waits.
        delay = 0.3
        editor = self.start({"ESCDELAY": str(int(delay * 1000))})
        editor.write(b" ")
        editor.wait_shown("名称 (cancel='/') ->".encode())
        editor.write(b"AB\r")
        editor.wait_shown("未保存".encode())
        # Esc is read, then the editor is held up while 1 is pressed after
        # Esc's delay: the 1 is waiting when the question comes.
        if not os.path.exists(f"/proc/{editor.process.pid}/io"):
            self.skipTest("no /proc/PID/io here to tell when the editor has read the Esc")
        before = editor.bytes_read()
        editor.write(b"\x1b")
        started = time.monotonic()
        while editor.bytes_read() == before and time.monotonic() - started < delay:
            time.sleep(0.001)
        editor.process.send_signal(signal.SIGSTOP)
        try:
            if time.monotonic() - started > delay / 2:
                self.skipTest("the editor took too long to read the Esc for the test to hold it up in time")
            time.sleep(delay + 0.2)
            editor.write(b"1")
        finally:
            editor.process.send_signal(signal.SIGCONT)
        editor.wait_shown(ANSWERS)
        time.sleep(0.5)
        self.assertTrue(editor.running(), "the 1 answered the question")
        editor.write(b"2")
        editor.wait_read()
        time.sleep(0.1)
        editor.write(b"\x1b")
        editor.wait_shown(ANSWERS, 2)
        editor.write(b"1")
        self.assertEqual(editor.process.wait(10), 0)
        self.assert_file_untouched()


if __name__ == "__main__":
    unittest.main()
