"""What a marker move sends to the terminal: the bytes of the answer to an arrow on the table, on a
pseudo-terminal of xterm-256color, right after the first frame and on."""

import fcntl
import os
import pty
import select
import shutil
import struct
import sys
import tempfile
import termios
import time
import unittest

from tmux_session import BINARY, DEADLINE

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
from sizes import MOVE_BYTES  # noqa: E402

RIGHT, DOWN = b"\x1bOC", b"\x1bOB"  # as sent in application cursor mode
QUIET = 0.2  # seconds without output: the editor has answered


class MarkerBytes(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zerariri-e2e-marker-")
        env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin", "HOME": self.folder}
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(self.folder)
                os.execve(os.path.abspath(BINARY), [BINARY], env)
            finally:
                os._exit(127)
        sent = b""
        deadline = time.monotonic() + DEADLINE
        while "Esc:終了".encode() not in sent or not self.quiet():
            self.assertLess(time.monotonic(), deadline, "no first frame")
            sent += self.read(deadline - time.monotonic())

    def tearDown(self):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        shutil.rmtree(self.folder)

    def read(self, timeout):
        if not select.select([self.fd], [], [], max(timeout, 0))[0]:
            return b""
        return os.read(self.fd, 65536)

    def quiet(self):
        return not select.select([self.fd], [], [], QUIET)[0]

    def answer(self, keys):
        """All that the editor sends in answer to keys, until it has been quiet for a while."""
        os.write(self.fd, keys)
        sent = b""
        deadline = time.monotonic() + DEADLINE
        while not sent or not self.quiet():
            self.assertLess(time.monotonic(), deadline, f"no answer to {keys!r}")
            sent += self.read(deadline - time.monotonic())
        return sent

    def test_right_and_down_take_no_more_than_the_limit_from_the_first_frame_on(self):
        """Right and Down, the moves of a walk through the table, each within the limit, the first
        one after the first frame too, whose last bytes were far from the marker."""
        for what, keys in [("Right after the first frame", RIGHT), ("Right", RIGHT), ("Down", DOWN),
                           ("Right", RIGHT)]:
            sent = self.answer(keys)
            self.assertLessEqual(len(sent), MOVE_BYTES, f"{what}: {sent!r}")
            self.assertIn(b">", sent, what)


if __name__ == "__main__":
    unittest.main()
