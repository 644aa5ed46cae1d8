"""The bash completion the build makes: every option that --help names, and file names where the
option takes them, as many as it takes. Run by bash itself, in a folder of files."""

import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

# The completion file and the program, from ctest.
COMPLETION = os.path.abspath(os.environ["ZERARIRI_COMPLETION"])
PROGRAM = os.path.abspath(os.environ["ZERARIRI"])

# Sets up the words of a command line as bash does when Tab is pressed at its end, calls the
# completion and prints what it offers, one a line.
SCRIPT = """
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
_zerariri
printf '%s\\n' "${COMPREPLY[@]}"
"""


@unittest.skipUnless(shutil.which("bash"), "bash is not installed")
class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        for name in ("rida.ini", "mod one.ini", "scenario.csv"):
            (pathlib.Path(cls.work.name) / name).write_bytes(b"")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def offers(self, *words):
        result = subprocess.run(["bash", "-c", SCRIPT, "bash", COMPLETION, "zerariri", *words],
                                cwd=self.work.name, capture_output=True, text=True, check=True)
        self.assertEqual(result.stderr, "")
        return sorted(line for line in result.stdout.split("\n") if line)

    def test_offers_forms_flags_and_files_where_they_go(self):
        files = ["mod one.ini", "rida.ini", "scenario.csv"]
        cases = [
            (("--ex",), ["--export"]),
            (("--t",), ["--textconv"]),
            (("-",), ["--check", "--diff", "--export", "--git-setup", "--help", "--import", "--map", "--merge",
                      "--textconv", "--version", "-?", "-h", "-l"]),
            (("",), files),  # a file alone opens it; forms only once the word begins
            (("mo",), ["mod one.ini"]),  # one name, its blank kept
            (("-l", ""), files),
            (("/l", "ri"), ["rida.ini"]),
            (("/l", "rida.ini", ""), []),
            (("--export", "--e"), ["--excel"]),
            (("--export", "--excel", ""), files),
            (("--export", "rida.ini", ""), []),
            (("--import", "s"), ["scenario.csv"]),
            (("--import", "scenario.csv", "r"), ["rida.ini"]),
            (("--merge", "a", "b", ""), files),
            (("--merge", "a", "b", "c", ""), []),
            (("--diff", "a", ""), files),
            (("--git-setup", "--g"), ["--global"]),
            (("--git-setup", "--global", ""), []),
            (("--help", ""), []),
            (("--version", ""), []),
            (("-h", ""), []),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.offers(*words), expected)

    def test_a_slash_offers_the_forms_and_the_root_folder(self):
        offered = self.offers("/")
        self.assertIn("/l", offered)
        self.assertIn("/?", offered)
        self.assertIn("/tmp", offered)

    def test_every_option_of_the_help_is_offered(self):
        help_text = subprocess.run([PROGRAM, "--help"], env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"),
                                   capture_output=True, text=True, check=True).stdout
        options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", help_text))
        self.assertIn("--export", options)
        offered = set(self.offers("-"))
        first_words = [word for word in offered if word.startswith("--")]
        for form in first_words:
            offered.update(self.offers(form, "-"))
        self.assertEqual({word for word in offered if word.startswith("--")}, options)


if __name__ == "__main__":
    unittest.main()
