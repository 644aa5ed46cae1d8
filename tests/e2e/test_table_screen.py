"""The table screen in a real terminal: what a user sees and what the shell gets back."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

from tmux_session import (BINARY, ENV, MARKERS, SEPARATORS, TITLE, TmuxSession, cell_text, entry_number, field,
                          marker_at, misaligned)



class TableScreen(unittest.TestCase):
    def test_screen_as_a_user_sees_it(self):
        with TmuxSession.editor() as s:
            screen = s.wait_text("摂津")
            self.assertEqual(screen[0].rstrip(), " " * 10 + TITLE)
            self.assertTrue(screen[1].startswith(" 国番号| 　国名　| 金 | 米 |"))
            self.assertEqual(misaligned(screen[2:18]), [])
            self.assertEqual(cell_text(screen[9], 0, SEPARATORS[1] - 1), "      8| 甲斐信濃")
            self.assertEqual(field(screen[11], 8), " 佐々木 義賢")
            self.assertTrue(marker_at(screen, MARKERS[0], 2))
            self.assertEqual(s.info("#{cursor_flag} #{alternate_on}"), "0 1")

    def test_arrows_move_the_marker(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            s.keys("Right", "Right", "Down")
            s.wait_for(lambda sc: marker_at(sc, MARKERS[2], 3), "the marker on rice of entry 2")
            s.keys("Left", "Left", "Left", "Up", "Up")
            screen = s.wait_for(lambda sc: marker_at(sc, MARKERS[0], 2), "the marker back on entry 1")
            self.assertFalse(marker_at(screen, MARKERS[2], 3))
            s.keys(*["Right"] * 12)
            s.wait_for(lambda sc: marker_at(sc, MARKERS[-1], 2), "the marker on the last field")

    def test_short_terminal_scrolls(self):
        with TmuxSession.editor(height=15) as s:
            screen = s.wait_text("能登")
            self.assertEqual(entry_number(screen[12]), "     11")
            self.assertFalse(any("尾張" in line for line in screen))
            s.keys(*["Down"] * 11)
            screen = s.wait_text("尾張")
            self.assertEqual(cell_text(screen[12], 0, SEPARATORS[1] - 1), "     12|>    尾張")
            self.assertEqual(entry_number(screen[2]), "      2")
            self.assertTrue(marker_at(screen, MARKERS[0], 12))
            s.keys(*["Up"] * 11)
            screen = s.wait_for(lambda sc: entry_number(sc[2]) == "      1", "entry 1 back on top")
            self.assertTrue(marker_at(screen, MARKERS[0], 2))
            self.assertEqual(screen[13].strip(), "")

    def test_keys_never_wait_on_the_disk(self):
        """20 arrow keys make no call that looks a file up (newfstatat, access, openat, ...): a slow
        or hung network folder would hold up each key. The editor looks only at start, after a
        save, on Ctrl-L and after 3 idle seconds."""
        strace = shutil.which("strace")
        if strace is None or subprocess.run([strace, "-o", os.devnull, "true"], capture_output=True).returncode:
            self.skipTest("strace is missing or may not trace here")
        folder = tempfile.mkdtemp(prefix="zerariri-e2e-trace-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        trace = os.path.join(folder, "trace")
        with TmuxSession(f"{shlex.quote(strace)} -o {shlex.quote(trace)} -e trace=%file "
                         f"{shlex.quote(os.path.abspath(BINARY))}") as s:
            # strace writes each call before the program goes on, so the trace holds every call
            # of the start once its table is on the screen
            s.wait_text("摂津")
            with open(trace) as f:
                at_start = f.read().count("\n")
            started = time.monotonic()
            s.keys(*["Down"] * 10, *["Right"] * 10)
            s.wait_for(lambda sc: marker_at(sc, MARKERS[10], 12), "the marker after the 20 keys")
            if time.monotonic() - started >= 3:
                self.skipTest("the keys took as long as the idle wait: a look-up then proves nothing")
            time.sleep(0.2)  # and any that came just after the keys' last screen
            with open(trace) as f:
                calls = f.read().splitlines()[at_start:]
            self.assertEqual(calls, [])

    def test_l_reads_the_file_and_the_terminal_once_before_the_first_frame(self):
        """/l on a real file: the file looked up and read once, its folder not looked at again for
        the status line, and the terminal's description read once."""
        strace = shutil.which("strace")
        if strace is None or subprocess.run([strace, "-o", os.devnull, "true"], capture_output=True).returncode:
            self.skipTest("strace is missing or may not trace here")
        folder = tempfile.mkdtemp(prefix="zerariri-e2e-trace-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        with open(os.path.join(folder, "one.csv"), "w", encoding="utf-8") as f:
            f.write("国番号,金\n1,42\n")
        subprocess.run([os.path.abspath(BINARY), "--import", "one.csv"], cwd=folder, env=ENV,
                       capture_output=True, timeout=10, check=True)  # the built-in scenario as rida.ini
        trace = os.path.join(folder, "trace")
        with TmuxSession(f"{shlex.quote(strace)} -o {shlex.quote(trace)} -e trace=%file,write "
                         f"{shlex.quote(os.path.abspath(BINARY))} /l", cwd=folder) as s:
            s.wait_text("摂津")
            with open(trace) as f:
                calls = f.read().splitlines()
        # Up to the first frame, which reaches the terminal in one write of some 1800 bytes; what
        # comes after it (the look for kept copies) is not in the way of the frame.
        frame = next(i for i, c in enumerate(calls)
                     if c.startswith("write(1,") and int(c.rsplit("=", 1)[1]) > 1000)
        calls = calls[:frame]
        naming_file = [c for c in calls if '"rida.ini"' in c]
        # The look-up (the name opened as a path, and what it is), then the one open that reads it.
        self.assertEqual(len(naming_file), 3, "\n".join(naming_file))
        self.assertEqual(len([c for c in naming_file if "O_RDONLY" in c and "O_PATH" not in c]), 1)
        description = [c for c in calls if "terminfo/" in c and "open" in c and "= -1" not in c]
        self.assertEqual(len(description), 1, "\n".join(description))

    def test_esc_gives_the_shell_a_sane_terminal(self):
        with TmuxSession.editor() as s:
            s.wait_text("摂津")
            screen = s.leave()
            modes = s.stty_after()
            self.assertFalse(any("摂津" in line for line in screen))
            self.assertEqual(s.info("#{cursor_flag} #{alternate_on}"), "1 0")
            for mode in ("icanon", "echo", "icrnl", "isig", "opost"):
                self.assertIn(" " + mode, " " + modes.replace("\n", " "))
                self.assertNotIn("-" + mode + " ", modes.replace("\n", " ") + " ")

    def test_unfit_terminal_is_refused_before_drawing(self):
        cases = (
            (79, 25, "screen", "zerariri: the terminal is 79x25; the table screen needs at least 80x5"),
            (80, 4, "screen", "zerariri: the terminal is 80x4; the table screen needs at least 80x5"),
            (80, 25, "dumb", "zerariri: terminal type dumb cannot place the cursor or clear the screen"),
        )
        for width, height, term, message in cases:
            with self.subTest(term=term, width=width, height=height), \
                    TmuxSession.editor(width=width, height=height, env={"TERM": term}) as s:
                screen = s.wait_text("[exit 1]")
                self.assertEqual([line.strip() for line in screen if line.strip()], [message, "[exit 1]"])
                # curses took the terminal over to look at it: its modes are given back.
                modes = " " + s.stty_after().replace("\n", " ") + " "
                for mode in ("icanon", "echo", "icrnl", "isig", "opost", "onlcr"):
                    self.assertIn(" " + mode + " ", modes)


if __name__ == "__main__":
    unittest.main()
