"""The catalogue's build refuses a translation whose places are not its msgid's: the same values,
each once, taken in order (%s) or by number where a language needs another order (%2$s)."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.environ.get("MESSAGE_TABLE_GEN", "")

ENTRY = '#, c-format\nmsgctxt "one"\nmsgid "{msgid}"\nmsgstr "{msgstr}"\n'


@unittest.skipUnless(GENERATOR, "MESSAGE_TABLE_GEN names no generator")
class MessagePlaces(unittest.TestCase):
    def generate(self, msgid, msgstr):
        with tempfile.TemporaryDirectory() as work:
            folder = pathlib.Path(work)
            (folder / "out" / "text").mkdir(parents=True)
            (folder / "t.pot").write_text(ENTRY.format(msgid=msgid, msgstr=""), encoding="utf-8")
            (folder / "en.po").write_text(ENTRY.format(msgid=msgid, msgstr=msgstr), encoding="utf-8")
            return subprocess.run([GENERATOR, str(folder / "out"), str(folder / "t.pot"), str(folder / "en.po")],
                                  capture_output=True, text=True)

    def test_a_translation_takes_the_values_of_its_msgid(self):
        cases = [
            ("%s未読込 %s:読込", "%2$s loads %1$s", True),  # another order, by number
            ("%s未読込 %s:読込", "%s, %s", True),
            ("%sから", "from %s", True),
            ("%s未読込 %s:読込", "%1$s loads %1$s", False),  # one value twice, one never
            ("%s未読込 %s:読込", "l loads %s", False),  # a value left out
            ("%sから", "from %2$s", False),  # a value the text is not given
            ("%sから", "100% from %s", False),  # a place of another kind
            ("%sから", "from %d", False),
        ]
        for msgid, msgstr, taken in cases:
            with self.subTest(msgstr=msgstr):
                made = self.generate(msgid, msgstr)
                self.assertEqual(made.returncode == 0, taken, made.stderr)
                if not taken:
                    self.assertIn("other places than its msgid", made.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
