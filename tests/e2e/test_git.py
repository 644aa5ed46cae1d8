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


def built_in_image(work):
    """The built-in scenario's 1856 bytes: an import of nothing into a file that does not exist."""
    with open(os.path.join(work, "none.csv"), "w") as f:
        f.write("国番号\n")
    subprocess.run([BINARY, "--import", "none.csv", "defaults.ini"], cwd=work, env=ENV, check=True,
                   capture_output=True)
    with open(os.path.join(work, "defaults.ini"), "rb") as f:
        return f.read()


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

    def test_the_first_line_counts_the_problems_it_does_not_name(self):
        for golds, line in [((1200, 1300), "# 国番号 3, 金: 1200 is not from 1 to 999; and 1 more problem"),
                            ((1200, 1300, 1400), "# 国番号 3, 金: 1200 is not from 1 to 999; and 2 more problems")]:
            damaged = self.defaults
            for n, gold in enumerate(golds):
                damaged = put(damaged, (2 + n) * 90 + GOLD, word(gold))
            r = subprocess.run([BINARY, "--textconv", "-"], input=damaged, env=ENV, capture_output=True)
            self.assertEqual((r.returncode, r.stdout.decode().splitlines()[0]), (0, line))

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


class Team(unittest.TestCase):
    """Two modders, each with a clone of one hub, set up by --git-setup as the README says."""

    def setUp(self):
        if reason := git_works():
            self.skipTest(reason)
        self.work = tempfile.mkdtemp(prefix="zerariri-team-")
        self.addCleanup(shutil.rmtree, self.work)
        self.env = dict(GIT_ENV, GIT_CONFIG_GLOBAL=os.path.join(self.work, "global.gitconfig"))
        self.defaults = built_in_image(self.work)
        self.git(self.work, "init", "-q", "--bare", "-b", "main", "hub.git")
        self.a = self.clone("a")
        r = self.editor(self.a, "--git-setup")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.write(self.a, self.defaults)
        self.git(self.a, "add", ".gitattributes", ".gitignore", "rida.ini")
        self.git(self.a, "commit", "-q", "-m", "the mod")
        self.git(self.a, "push", "-q", "origin", "main")
        self.b = self.clone("b")

    def git(self, where, *args, check=True):
        r = subprocess.run(["git", *args], cwd=where, env=self.env, capture_output=True)
        if check:
            self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return r

    def editor(self, where, *args):
        return subprocess.run([BINARY, *args], cwd=where, env=self.env, capture_output=True)

    def clone(self, name):
        self.git(self.work, "clone", "-q", "hub.git", name)
        return os.path.join(self.work, name)

    def write(self, where, image):
        with open(os.path.join(where, "rida.ini"), "wb") as f:
            f.write(image)

    def read(self, where, name="rida.ini"):
        with open(os.path.join(where, name), "rb") as f:
            return f.read()

    def commit(self, where, image, message):
        self.write(where, image)
        self.git(where, "commit", "-q", "-am", message)

    def test_set_up_once_and_again(self):
        r = self.editor(self.b, "--git-setup")
        lines = r.stdout.decode().splitlines()
        # The clone has the committed files, and lacks only the settings.
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual([line.split(" ")[3] for line in lines],
                         ["diff.zerariri.textconv", "diff.zerariri.xfuncname", "diff.zerariri.wordRegex",
                          "merge.zerariri.name", "merge.zerariri.driver"])
        self.assertIn("'" + os.path.realpath(BINARY) + "' --merge %O %A %B %P", lines[-1])
        again = self.editor(self.b, "--git-setup")
        self.assertEqual((again.returncode, again.stdout),
                         (0, b"git is set up for rida.ini here already; nothing changed\n"))
        with open(os.path.join(self.b, ".gitattributes")) as f:
            self.assertEqual(f.read(), "rida.ini diff=zerariri merge=zerariri\n")
        with open(os.path.join(self.b, ".gitignore")) as f:
            self.assertEqual(f.read(), "rida.ini~\nrida.ini.save*\nrida.ini.conflicts.csv\n")
        outside = self.editor(self.work, "--git-setup")
        self.assertEqual(outside.returncode, 1)
        self.assertIn(b"not in a git work tree", outside.stderr)
        # --global: once for the user, and then every clone is set up.
        self.assertEqual(self.editor(self.work, "--git-setup", "--global").returncode, 0)
        c = self.clone("c")
        self.assertEqual(self.editor(c, "--git-setup", "--global").stdout,
                         b"git is set up for rida.ini for you already; nothing changed\n")
        self.assertEqual(self.git(c, "config", "--global", "merge.zerariri.driver").stdout, lines[-1].encode()
                         .split(b" ", 4)[-1] + b"\n")

    def test_the_clone_merges_cell_by_cell_and_shows_the_hunk_heading(self):
        self.assertEqual(self.editor(self.b, "--git-setup").returncode, 0)
        self.commit(self.a, put(self.defaults, 16 * 90 + 26 * 4 + POLITICS, word(99)), "a wiser daimyo in 5")
        self.git(self.a, "push", "-q", "origin", "main")
        gold = put(self.defaults, 15 * 90 + GOLD, word(88))
        self.commit(self.b, gold, "gold in 16")
        pulled = self.git(self.b, "pull", "-q", "--no-rebase", "--no-edit", "origin", "main")
        self.assertIn(b"rida.ini: 1 change merged in, 0 conflicts", pulled.stderr)
        self.assertEqual(self.read(self.b), put(gold, 16 * 90 + 26 * 4 + POLITICS, word(99)))
        # The hunk of row 16 is headed by the header (as much of it as git shows),
        # and its word is the cell.
        diff = self.git(self.b, "diff", "HEAD~2", "HEAD", "--", "rida.ini").stdout.decode()
        self.assertIn("@@ -14,4 +14,4 @@ 国番号,国名,金,米,町,石高,", diff)
        words = self.git(self.b, "diff", "--word-diff", "HEAD~2", "HEAD", "--", "rida.ini").stdout.decode()
        self.assertIn("16,摂津,[-64-]{+88+},", words)

    def settle(self, where, operation, lines):
        """The conflict as the driver said it, and the cells it left for --import."""
        merged = self.git(where, *operation, check=False)
        self.assertNotEqual(merged.returncode, 0)
        err = merged.stderr.decode()
        for line in lines:
            self.assertIn(line, err.splitlines())
        self.assertNotIn(".merge_file", err)
        with open(os.path.join(where, "rida.ini.conflicts.csv"), encoding="utf-8") as f:
            return f.read()

    def test_a_conflict_in_a_merge_is_named_and_settled_by_import(self):
        self.assertEqual(self.editor(self.b, "--git-setup").returncode, 0)
        self.commit(self.a, put(put(self.defaults, GOLD, word(7)), 90 + GOLD, word(5)), "gold 7 and 5")
        self.git(self.a, "push", "-q", "origin", "main")
        ours = put(self.defaults, GOLD, word(500))
        self.commit(self.b, ours, "gold 500")
        self.git(self.b, "fetch", "-q")
        csv = self.settle(self.b, ["merge", "-q", "--no-edit", "origin/main"], [
            "rida.ini: conflict: 1 奥羽: 金: ours 500, theirs 7, was 42; ours kept",
            "rida.ini: 1 change merged in, 1 conflict",
            "rida.ini: the conflicting cells keep ours; theirs are in rida.ini.conflicts.csv, "
            "which zerariri --import rida.ini.conflicts.csv takes"])
        self.assertEqual(csv, "国番号,金,ours:金,was:金\n1,7,500,42\n")
        self.assertEqual(self.read(self.b), put(ours, 90 + GOLD, word(5)))
        imported = self.editor(self.b, "--import", "rida.ini.conflicts.csv")
        self.assertIn(b"rida.ini: 1 cell changed in 1 row", imported.stderr)
        self.git(self.b, "add", "rida.ini")
        self.git(self.b, "commit", "-q", "--no-edit")
        self.assertEqual(self.git(self.b, "show", "HEAD:rida.ini").stdout, put(put(ours, 90 + GOLD, word(5)), GOLD,
                                                                                  word(7)))
        self.assertEqual(self.git(self.b, "status", "--porcelain").stdout, b"")

    def test_a_conflict_in_a_rebase_calls_the_sides_as_a_rebase_does(self):
        self.assertEqual(self.editor(self.b, "--git-setup").returncode, 0)
        upstream = put(self.defaults, GOLD, word(7))
        self.commit(self.a, upstream, "gold 7")
        self.git(self.a, "push", "-q", "origin", "main")
        self.commit(self.b, put(put(self.defaults, GOLD, word(500)), 2 * 90 + GOLD, word(3)), "gold 500 and 3")
        self.git(self.b, "fetch", "-q")
        csv = self.settle(self.b, ["rebase", "origin/main"], [
            "rida.ini: conflict: 1 奥羽: 金: upstream 7, your commit 500, was 42; upstream kept",
            "rida.ini: the conflicting cells keep upstream's values; your commit's values are in "
            "rida.ini.conflicts.csv, which zerariri --import rida.ini.conflicts.csv takes"])
        self.assertEqual(csv, "国番号,金,upstream:金,was:金\n1,500,7,42\n")
        # Taking the modder's own value, as the CSV holds it, and going on.
        self.assertIn(b"1 cell changed", self.editor(self.b, "--import", "rida.ini.conflicts.csv").stderr)
        self.git(self.b, "add", "rida.ini")
        self.git(self.b, "-c", "core.editor=true", "rebase", "--continue")
        self.assertEqual(self.git(self.b, "show", "HEAD:rida.ini").stdout,
                         put(put(upstream, GOLD, word(500)), 2 * 90 + GOLD, word(3)))
        self.assertEqual(self.git(self.b, "log", "--format=%s").stdout, b"gold 500 and 3\ngold 7\nthe mod\n")


if __name__ == "__main__":
    unittest.main()
