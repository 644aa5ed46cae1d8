"""zerariri with git, as the README sets it up: --textconv shows every commit of rida.ini,
whatever it holds, and --merge is the merge driver. In real repositories; skipped with the reason
where git is missing or does not work."""

import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import BINARY, ENV, IMAGE_SIZE

GOLD = 20  # offset in a province record
POLITICS = 20  # in a daimyo record
# git as nobody's own settings leave it, with a name to commit under.
GIT_ENV = dict(ENV, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1", GIT_AUTHOR_NAME="modder",
               GIT_AUTHOR_EMAIL="modder@example.com", GIT_COMMITTER_NAME="modder",
               GIT_COMMITTER_EMAIL="modder@example.com")


def git_works():
    """Why git cannot be used here, or None."""
    if shutil.which("git") is None:
        return "git is not installed"
    probe = subprocess.run(["git", "--version"], capture_output=True, env=GIT_ENV)
    if probe.returncode != 0:
        return "git does not run: " + probe.stderr.decode(errors="replace")
    return None


def put(image, at, data):
    return image[:at] + data + image[at + len(data):]


def word(value):
    return (value & 0xFFFF).to_bytes(2, "little")


class Git(unittest.TestCase):
    def setUp(self):
        if reason := git_works():
            self.skipTest(reason)
        self.work = tempfile.mkdtemp(prefix="zerariri-git-")
        self.addCleanup(shutil.rmtree, self.work)
        with open(os.path.join(self.work, "none.csv"), "w") as f:
            f.write("国番号\n")
        subprocess.run([BINARY, "--import", "none.csv", "defaults.ini"], cwd=self.work, env=ENV, check=True,
                       capture_output=True)
        with open(os.path.join(self.work, "defaults.ini"), "rb") as f:
            self.defaults = f.read()
        self.assertEqual(len(self.defaults), IMAGE_SIZE)
        self.repo = os.path.join(self.work, "repo")
        os.mkdir(self.repo)
        self.git("init", "-q", "-b", "main")
        # The README's set-up.
        with open(os.path.join(self.repo, ".gitattributes"), "w") as f:
            f.write("rida.ini diff=zerariri merge=zerariri\n")
        self.git("config", "diff.zerariri.textconv", shlex.quote(BINARY) + " --textconv")
        self.git("config", "merge.zerariri.driver", shlex.quote(BINARY) + " --merge %O %A %B")
        self.git("add", ".gitattributes")

    def git(self, *args, check=True):
        r = subprocess.run(["git", *args], cwd=self.repo, env=GIT_ENV, capture_output=True)
        if check:
            self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return r

    def commit(self, image, message):
        with open(os.path.join(self.repo, "rida.ini"), "wb") as f:
            f.write(image)
        self.git("add", "rida.ini")
        self.git("commit", "-q", "-m", message)

    def test_log_shows_every_change_of_short_long_and_damaged_files(self):
        sound = self.defaults
        short = sound[:1000]
        long = sound + b"tail"
        damaged = put(sound, 2 * 90 + GOLD, word(1200))
        history = [
            (sound, []),
            # A byte behind a name's terminator, which no cell shows.
            (put(sound, 10, b"\x01"), ["+# the fields that hold more than their cells show, in hexadecimal",
                                       "+# 1 奥羽: 国名: 89 9c 89 48 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00"]),
            (short, ["+# 1000 bytes, fewer than 1856; the whole file in hexadecimal",
                     "+00000000  89 9c 89 48 00 00 00 00 00 00 00 00 00 00 00 00"]),
            (put(short, 0x12, b"\xff"), ["-00000010  00 00 00 00 2a 00 34 00 24 00 2a 00 30 00 3e 00",
                                         "+00000010  00 00 ff 00 2a 00 34 00 24 00 2a 00 30 00 3e 00"]),
            (long, ["+# more than 1856 bytes; the game and a save ignore the rest",
                    "+# the bytes after the tables, in hexadecimal", "+00000740  74 61 69 6c"]),
            (long[:-1] + b"!", ["-00000740  74 61 69 6c", "+00000740  74 61 69 21"]),
            (damaged, ["+# 国番号 3, 金: 1200 is not from 1 to 999",
                       "+3,羽前,1200,49,40,52,45,53,52,最上 義光,43,54,41,ABI,0,2,1"]),
        ]
        for n, (image, _) in enumerate(history):
            self.commit(image, f"commit {n}")
        log = self.git("log", "-p", "--format=%x01%s")
        out = log.stdout.decode()
        self.assertEqual(log.stderr, b"")
        # Each commit's own changes, in its own part of the log.
        parts = {p.split("\n", 1)[0]: p for p in out.split("\x01")[1:]}
        self.assertEqual(len(parts), len(history))
        for n, (_, lines) in enumerate(history):
            for line in lines:
                self.assertIn(line, parts[f"commit {n}"].splitlines(), f"commit {n}")
        self.assertIn("+1,奥羽,42,52,36,42,48,62,40,伊達 政宗,67,76,60,BC,0,0,1", parts["commit 0"].splitlines())

    def test_branches_that_changed_different_provinces_merge(self):
        self.commit(self.defaults, "base")
        self.git("checkout", "-q", "-b", "daimyo")
        self.commit(put(self.defaults, 16 * 90 + 26 * 4 + POLITICS, word(99)), "a wiser daimyo in 5")
        self.git("checkout", "-q", "main")
        gold = put(self.defaults, 0 * 90 + GOLD, word(500))
        self.commit(gold, "gold in 1")
        merged = self.git("merge", "-q", "-m", "both", "daimyo")
        self.assertIn(b"1 change merged in, 0 conflicts", merged.stderr)
        with open(os.path.join(self.repo, "rida.ini"), "rb") as f:
            self.assertEqual(f.read(), put(gold, 16 * 90 + 26 * 4 + POLITICS, word(99)))
        # Nothing left behind, nothing left to commit.
        self.assertEqual(self.git("status", "--porcelain", "--ignored").stdout, b"")

    def test_a_cell_both_branches_changed_is_a_conflict(self):
        self.commit(self.defaults, "base")
        self.git("checkout", "-q", "-b", "theirs")
        self.commit(put(self.defaults, GOLD, word(7)), "gold 7")
        self.git("checkout", "-q", "main")
        ours = put(self.defaults, GOLD, word(500))
        self.commit(ours, "gold 500")
        merged = self.git("merge", "-q", "-m", "both", "theirs", check=False)
        self.assertNotEqual(merged.returncode, 0)
        self.assertIn("conflict: 1 奥羽: 金: ours 500, theirs 7, was 42; ours kept", merged.stderr.decode())
        self.assertIn(b"UU rida.ini", self.git("status", "--porcelain").stdout)
        with open(os.path.join(self.repo, "rida.ini"), "rb") as f:
            self.assertEqual(f.read(), ours)


if __name__ == "__main__":
    unittest.main()
