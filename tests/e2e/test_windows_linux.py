"""zerariri.exe under wine against the Linux build: the same keys, the same screens, the same file.

ZERARIRI names the .exe, ZERARIRI_LINUX the Linux build. Each script of keys runs on the Linux
build first, whose screen after each step is recorded once it has settled; then on the .exe,
which must come to each of those screens in turn, and leave the same file. Without a Linux build
every test is skipped, saying so (ctest reports the test as skipped).
"""

import os
import shutil
import tempfile
import time
import unittest

import test_windows
from test_windows import LINUX, Session, sane_image
# The test_windows module's wine prefix and scratch folder serve this one too.
setUpModule = test_windows.setUpModule
tearDownModule = test_windows.tearDownModule

SETTLED = 0.4  # seconds without a change after which the Linux build's screen counts as settled

# Each script: steps of tmux keys; ("text", ...) sends literal text. A step is one thing a user
# does, and the screens are compared after each. Digits go apart from Enter: under wine the two
# in one read would be a paste.
SCRIPTS = {
    "moving": [["Right"], ["Right", "Right"], ["Down"], ["Down", "Down"], ["Left"], ["Up"], ["PageDown"],
               ["PageUp"], ["Right"] * 12, ["Escape"]],
    "each kind of field": [["Right", "Space"], [("text", "123")], ["Enter"],
                           ["Left", "Space"], [("text", "越後")], ["Enter"],
                           ["Right"] * 8 + ["Space"], [("text", "武田 晴信")], ["Enter"],
                           ["Right", "Space"], [("text", "99")], ["Enter"],
                           ["s"], [("text", "1")], ["Escape"]],
    # a refused line comes back for mending: Ctrl-U empties it, Esc on an empty line cancels
    "refused values": [["Right", "Space"], [("text", "0")], ["Enter"], ["C-u"], [("text", "1000")], ["Enter"],
                       ["C-u"], [("text", "abc")], ["Enter"], ["C-u"], [("text", "/")], ["Enter"],
                       ["Left", "Space"], [("text", "十一文字を超える長い名前です")], ["Enter"], ["Escape"],
                       ["Escape"], ["Escape"]],
    "the questions": [["Right", "Space"], [("text", "5")], ["Enter"], ["s"], [("text", "2")],
                      ["Escape"], [("text", "2")], ["Escape"], [("text", "1")]],
    "undo and redo": [["Right", "Space"], [("text", "7")], ["Enter"], ["Down", "Space"], [("text", "8")], ["Enter"],
                      ["u"], ["u"], ["u"], ["C-r"], ["C-r"], ["C-r"], ["u"], ["Escape"], [("text", "1")]],
    "a save after undo": [["Right", "Space"], [("text", "11")], ["Enter"], ["Right", "Space"], [("text", "22")],
                          ["Enter"], ["u"], ["s"], [("text", "1")], ["C-r"], ["u"], ["u"], ["Escape"],
                          [("text", "1")]],
}


def send(session, step):
    for key in step:
        if isinstance(key, tuple):
            session.text(key[1])
        else:
            session.keys(key)


def settled_screen(session):
    """The screen once it has not changed for SETTLED seconds."""
    last, since = session.screen(), time.monotonic()
    deadline = since + session.deadline
    while time.monotonic() - since < SETTLED:
        if time.monotonic() > deadline:
            raise AssertionError("the screen never settled:\n" + "\n".join(last))
        time.sleep(0.05)
        screen = session.screen()
        if screen != last:
            last, since = screen, time.monotonic()
    return last


def table_part(screen):
    """What the editor drew: the shell's own lines after it ended are not compared."""
    return [line for line in screen if not line.startswith("[")]


class WindowsAgainstLinux(unittest.TestCase):
    def setUp(self):
        if not LINUX or not os.access(LINUX, os.X_OK):
            self.skipTest(f"no Linux build at {LINUX!r} to compare with (ZERARIRI_LINUX_BINARY)")

    def run_script(self, session_for, steps, compare_with=None):
        """Runs the script from the same file; the screens after each step and the file left."""
        work = tempfile.mkdtemp(prefix="compare-", dir=test_windows.scratch)
        path = os.path.join(work, "rida.ini")
        with open(path, "wb") as f:
            f.write(sane_image())
        screens = []
        with session_for(work, "/l") as s:
            s.wait_text("伊達 政宗")
            s.wait_raw()
            for n, step in enumerate([[]] + steps):
                send(s, step)
                if compare_with is None:
                    screens.append(settled_screen(s))
                    continue
                expected = compare_with[n]
                s.wait_for(lambda sc: table_part(sc) == table_part(expected),
                           f"the Linux build's screen after step {n} {step}:\n" + "\n".join(expected))
            # Every script leaves the editor.
            s.wait_text("[exit ")
        with open(path, "rb") as f:
            data = f.read()
        shutil.rmtree(work, ignore_errors=True)
        return screens, data

    def test_each_script_gives_the_same_screens_and_file(self):
        for name, steps in SCRIPTS.items():
            with self.subTest(script=name):
                screens, linux_file = self.run_script(Session.linux, steps)
                _, windows_file = self.run_script(Session.exe, steps, compare_with=screens)
                self.assertTrue(windows_file == linux_file, "the files differ")


if __name__ == "__main__":
    unittest.main()
