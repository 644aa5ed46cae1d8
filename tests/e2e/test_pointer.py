"""The pointer on a pseudo-terminal: its reports turned on with the table, off on every way out
(Esc, a suspend, a signal) and back after a suspend; none where the user leaves the pointer to the
terminal; a click and a double click as a terminal reports them."""

import os
import shutil
import signal
import tempfile
import time
import unittest

from test_pastes_in_pieces import PtyEditor
from tmux_session import wait_until

POINTER_ON = b"\x1b[?1000h\x1b[?1006h"
POINTER_OFF = b"\x1b[?1006l\x1b[?1000l"
PASTE_OFF = b"\x1b[?2004l"


def press(col, row, final=b"M"):
    """A press of the first button at a 0-based cell in the SGR form (m: its release)."""
    return b"\x1b[<0;%d;%d" % (col + 1, row + 1) + final


class Pointer(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-e2e-pointer-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def start(self, env=None):
        editor = PtyEditor(self.work, env)
        self.addCleanup(editor.close)
        editor.wait_shown("摂津".encode())
        return editor

    def assert_left_off(self, editor):
        """The reports go off after they last went on, with the paste mode (the terminal may not
        have passed on the last bytes yet when the editor has ended)."""
        def off():
            shown = bytes(editor.shown)
            return shown.rfind(POINTER_OFF) > shown.rfind(POINTER_ON) and shown.rfind(PASTE_OFF) > shown.rfind(POINTER_ON)
        wait_until(off, "the pointer reports and the paste mode off", lambda: repr(bytes(editor.shown[-200:])))

    def test_on_with_the_table_and_off_at_esc(self):
        editor = self.start()
        shown = bytes(editor.shown)
        self.assertEqual(shown.count(POINTER_ON), 1)
        self.assertLess(shown.find(POINTER_ON), shown.find("摂津".encode()))
        editor.write(b"\x1b")
        self.assertEqual(editor.process.wait(10), 0)
        editor.wait_shown(POINTER_OFF)
        self.assert_left_off(editor)

    def test_off_while_suspended_on_again_after_and_off_at_a_signal(self):
        editor = self.start()
        editor.process.send_signal(signal.SIGTSTP)
        editor.wait_shown(POINTER_OFF)
        self.assert_left_off(editor)
        editor.process.send_signal(signal.SIGCONT)
        editor.wait_shown(POINTER_ON, 2)
        editor.process.send_signal(signal.SIGTERM)
        self.assertEqual(editor.process.wait(10), -signal.SIGTERM)
        editor.wait_shown(POINTER_OFF, 2)
        self.assert_left_off(editor)

    def test_left_to_the_terminal_where_the_user_asks(self):
        editor = self.start({"ZERARIRI_NO_POINTER": "1"})
        editor.write(b"\x1b")
        self.assertEqual(editor.process.wait(10), 0)
        time.sleep(0.1)
        self.assertNotIn(b"\x1b[?1000h", bytes(editor.shown))
        self.assertNotIn(b"\x1b[?1006h", bytes(editor.shown))

    def test_a_click_selects_and_a_double_click_types(self):
        editor = self.start()
        # Province 3's rice: row 4, columns 23-26; the marker goes to its first column.
        editor.write(press(25, 4) + press(25, 4, b"m"))
        editor.wait_shown(b"\x1b[5;24H>")
        # In the X10 form too, as a terminal without the SGR form sends it: 32 + code, column, row.
        editor.write(b"\x1b[M" + bytes([32, 33 + 40, 33 + 6]) + b"\x1b[M" + bytes([35, 33 + 40, 33 + 6]))
        editor.wait_shown(b"\x1b[7;39H>")
        editor.write(press(40, 6) + press(40, 6, b"m"))
        editor.wait_shown("数値 (cancel='/') ->".encode())
        editor.write(b"7\r")
        editor.wait_read()
        time.sleep(0.1)
        editor.write(b"\x1b")
        editor.wait_shown("変更を保存せずに終了しますか".encode())
        editor.write(b"1")
        self.assertEqual(editor.process.wait(10), 0)
        self.assert_left_off(editor)


if __name__ == "__main__":
    unittest.main()
