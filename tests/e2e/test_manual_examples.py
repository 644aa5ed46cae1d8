"""The manual page's examples, run as printed, on names holding whatever a name may hold: commas,
quotes, blanks at either end, bytes that are no character. Skipped with the reason where the
shell or a tool an example needs is missing."""

import csv
import io
import os
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import BINARY, ENV

MANUAL = os.path.join(os.path.dirname(__file__), "..", "..", "man", "zerariri.1.in")
PROVINCE_SIZE = 90
DAIMYO_TABLE = 16 * PROVINCE_SIZE
GOLD = 20


def example_after(words):
    """The text of the first example after the paragraph that begins with words, as a shell reads it."""
    with open(MANUAL, encoding="utf-8") as f:
        page = f.read()
    start = page.index(".SH EXAMPLES")
    start = page.index(words, start)
    begin = page.index(".EX\n", start) + len(".EX\n")
    text = page[begin:page.index(".EE\n", begin)]
    for escaped, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\e", "\\")):
        text = text.replace(escaped, plain)
    return text


def name_field(name):
    return name + b"\0" * (20 - len(name))


class ManualExamples(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-manual-")
        self.addCleanup(shutil.rmtree, self.work)
        self.env = dict(ENV, PATH=os.path.dirname(os.path.abspath(BINARY)) + os.pathsep + ENV["PATH"])

    def run_editor(self, *args, **kwargs):
        r = subprocess.run([BINARY, *args], cwd=self.work, env=self.env, capture_output=True, **kwargs)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def test_the_awk_example_doubles_the_gold_whatever_the_names_hold(self):
        if shutil.which("awk") is None or shutil.which("sh") is None:
            self.skipTest("the example needs sh and awk")
        with open(os.path.join(self.work, "none.csv"), "w") as f:
            f.write("国番号\n")
        self.run_editor("--import", "none.csv", "rida.ini")
        with open(os.path.join(self.work, "rida.ini"), "rb") as f:
            image = bytearray(f.read())
        names = [b"a,b", b'"', b'x","y', b" lead", b"trail ", b"\x85\x40,", b",", b'""', b"\x81\x40,\x81\x40"]
        for r, name in enumerate(names):
            image[PROVINCE_SIZE * r:PROVINCE_SIZE * r + 20] = name_field(name)
        image[DAIMYO_TABLE:DAIMYO_TABLE + 20] = name_field(b'x,"y",z')
        with open(os.path.join(self.work, "rida.ini"), "wb") as f:
            f.write(image)
        before = list(csv.reader(io.StringIO(self.run_editor("--export").stdout.decode())))

        script = example_after("Double every province's gold")
        self.assertIn("awk", script)
        r = subprocess.run(["sh", "-c", script], cwd=self.work, env=self.env, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr.decode(), "rida.ini: 16 cells changed in 16 rows\n")

        after = list(csv.reader(io.StringIO(self.run_editor("--export").stdout.decode())))
        self.assertEqual(after[0], before[0])
        for old, new in zip(before[1:], after[1:]):
            self.assertEqual(new[2], str(int(old[2]) * 2), old[1])
            self.assertEqual(new[:2] + new[3:], old[:2] + old[3:], old[1])


if __name__ == "__main__":
    unittest.main()
