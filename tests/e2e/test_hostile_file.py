"""A data file whose names hold terminal control sequences changes nothing on the terminal."""

import os
import shutil
import struct
import tempfile
import unittest

from tmux_session import TmuxSession, bars, field, misaligned


def image(province_names, daimyo_names):
    """A data file: 16 province records of 90 bytes, then 16 daimyo records of 26 bytes."""
    data = b""
    for i, name in enumerate(province_names):
        data += name.ljust(20, b"\0") + struct.pack("<9h", *([10 + i] * 7), 0, i) + b"A".ljust(50, b"\0") + struct.pack("<h", 1)
    for name in daimyo_names:
        data += name.ljust(20, b"\0") + struct.pack("<3h", 50, 60, 70)
    assert len(data) == 1856
    return data


HOSTILE_PROVINCES = [
    b"\x1b]2;PWN\x07",        # sets the window title
    b"\x1b[2J\x1b[H",         # clears the screen and homes the cursor
    b"\x07\x07\x07",          # rings the bell
    b"\x1b[?1049l",           # leaves the alternate screen
    b"\x1b[?25h\x9b",         # shows the cursor; a lead byte without its trail
    b"\x80\xa0\xfd\xfe\xff",  # bytes that begin no character
] + [("国%d" % i).encode("cp932") for i in range(6, 16)]
HOSTILE_DAIMYO = [b"\x1bc", b"\x1b]0;X\x1b\\", b"\x0e\x0f\x7f"] + [("大名 %d" % i).encode("cp932") for i in range(3, 16)]


class HostileFile(unittest.TestCase):
    def folder_with(self, data):
        """A folder of its own holding data as rida.ini."""
        cwd = tempfile.mkdtemp(prefix="zerariri-e2e-")
        self.addCleanup(shutil.rmtree, cwd, ignore_errors=True)
        with open(os.path.join(cwd, "rida.ini"), "wb") as f:
            f.write(data)
        return cwd

    def test_control_bytes_show_as_question_marks(self):
        cwd = self.folder_with(image(HOSTILE_PROVINCES, HOSTILE_DAIMYO))
        with TmuxSession.editor("/l", cwd=cwd) as s:
            title = s.info("#{pane_title}")
            screen = s.wait_text("国15")
            self.assertEqual(field(screen[2], 0), ">?]2;PWN?")
            self.assertEqual(field(screen[3], 0), "  ?[2J?[H")
            self.assertEqual(field(screen[4], 0), "      ???")
            self.assertEqual(field(screen[5], 0), " ?[?1049l")
            self.assertEqual(field(screen[6], 0), "  ?[?25h?")
            self.assertEqual(field(screen[7], 0), "    ?????")
            self.assertEqual(field(screen[2], 8), "          ?c")
            self.assertEqual(field(screen[3], 8), "     ?]0;X?\\")
            self.assertEqual(field(screen[4], 8), "         ???")
            self.assertEqual(misaligned(screen[2:18]), [])
            self.assertIn("<<< vudaz", screen[0])
            self.assertTrue(all(line.strip() == "" for line in screen[18:24]))
            self.assertTrue(screen[24].startswith("rida.ini "), screen[24])
            self.assertEqual(s.info("#{pane_title} #{alternate_on} #{cursor_flag} #{window_bell_flag}"),
                             f"{title} 1 0 0")
            s.leave()
            self.assertEqual(s.info("#{pane_title}"), title)

    def test_marker_on_over_long_names_splits_no_character(self):
        # Names one byte longer than their cells move the rest of the row: the marker column of
        # field 0 holds the first byte of 甲, that of field 9 the second byte of 後.
        provinces = ["甲斐信濃越".encode("cp932")] + [("国%d" % i).encode("cp932") for i in range(1, 16)]
        daimyo = ["A甲斐信濃越後".encode("cp932")] + [("大名 %d" % i).encode("cp932") for i in range(1, 16)]
        row = (b"      1|" + provinces[0] + b"|" + b"  10|" * 7 + daimyo[0] + b"|  50|  60|  70")[:80]

        def shown(*changes):
            """The row as the terminal should show it, with bytes put at columns."""
            data = bytearray(row)
            for col, text in changes:
                data[col:col + len(text)] = text
            return data.decode("cp932")

        with TmuxSession.editor("/l", cwd=self.folder_with(image(provinces, daimyo))) as s:
            screen = s.wait_text("国15")
            self.assertEqual(screen[2], shown((8, b">?")))
            s.keys(*["Right"] * 9)
            # The marker's blank took the separators it stood on, single bytes as the values are.
            passed = [(col, b" ") for col in range(18, 54, 5)]
            screen = s.wait_for(lambda sc: sc[2] == shown(*passed, (65, b"?>")), "the marker on field 9")
            s.keys("Right")
            screen = s.wait_for(lambda sc: sc[2] == shown(*passed, (71, b">")), "the marker on field 10")
            self.assertEqual(bars(screen[2], range(80)), [7, 67, 72, 77])
            self.assertIn("A甲斐信濃越後|  5>|", screen[2])


if __name__ == "__main__":
    unittest.main()
