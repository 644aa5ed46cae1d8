"""The commands that only read a data file, given it the ways a shell gives one: a pipe on standard
input as "-", a process substitution (/dev/fd/63), a FIFO; each bounded by the one size limit; and
what they say where their report cannot be written."""

import os
import shutil
import subprocess
import tempfile
import threading
import unittest

from tmux_session import BINARY, ENV, IMAGE_SIZE

LIMIT = 1 << 20  # what any command reads of an input
GOLD = 20  # offset in a province record


class Pipes(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-pipes-")
        self.addCleanup(shutil.rmtree, self.work)
        with open(self.path("none.csv"), "w") as f:
            f.write("国番号\n")
        self.run_editor("--import", "none.csv", "a.ini")
        with open(self.path("a.ini"), "rb") as f:
            self.a = f.read()
        self.b = self.a[:GOLD] + (99).to_bytes(2, "little") + self.a[GOLD + 2:]
        with open(self.path("b.ini"), "wb") as f:
            f.write(self.b)

    def path(self, name):
        return os.path.join(self.work, name)

    def run_editor(self, *args, stdin=None):
        return subprocess.run([BINARY, *args], cwd=self.work, env=ENV, input=stdin, capture_output=True,
                              timeout=30)

    def bash(self, script):
        """Runs script in bash, which makes the process substitutions, with $Z the program."""
        return subprocess.run(["bash", "-c", script], cwd=self.work, env=dict(ENV, Z=BINARY), capture_output=True,
                              timeout=30)

    def test_every_read_only_command_reads_a_pipe_as_it_reads_the_file(self):
        if shutil.which("bash") is None:
            self.skipTest("bash is not installed")
        for command in [["--export"], ["--export", "--excel"], ["--check"], ["--map"], ["--textconv"]]:
            from_file = self.run_editor(*command, "b.ini")
            self.assertEqual(from_file.returncode, 0, from_file.stderr)
            for how, r in [("-", self.run_editor(*command, "-", stdin=self.b)),
                           ("<(cat b.ini)", self.bash(f'"$Z" {" ".join(command)} <(cat b.ini)')),
                           ("< b.ini", self.run_editor(*command, "/dev/stdin", stdin=self.b))]:
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, from_file.stdout, b""), f"{command} {how}")

    def test_diff_of_a_commit_and_the_work_tree(self):
        if shutil.which("bash") is None:
            self.skipTest("bash is not installed")
        said = (1, b"1 \xe5\xa5\xa5\xe7\xbe\xbd: \xe9\x87\x91: 42 \xe2\x86\x92 99\n", b"")  # 1 奥羽: 金: 42 → 99
        for how, r in [("<(cat a.ini) b.ini", self.bash('"$Z" --diff <(cat a.ini) b.ini')),
                       ("cat a.ini | --diff - b.ini", self.bash('cat a.ini | "$Z" --diff - b.ini')),
                       ("a.ini <(cat b.ini)", self.bash('"$Z" --diff a.ini <(cat b.ini)'))]:
            self.assertEqual((r.returncode, r.stdout, r.stderr), said, how)

    def test_a_fifo_is_read_once_its_writer_comes(self):
        os.mkfifo(self.path("fifo"))

        def write():
            with open(self.path("fifo"), "wb") as f:
                f.write(self.a)
        writer = threading.Thread(target=write, daemon=True)  # left waiting where the FIFO is never opened
        writer.start()
        r = self.run_editor("--diff", "fifo", "b.ini")
        self.assertEqual((r.returncode, r.stderr), (1, b""))
        writer.join(5)
        self.assertIn("42 → 99".encode(), r.stdout)

    def test_one_limit_for_files_and_pipes(self):
        long = self.a + bytes(LIMIT - IMAGE_SIZE)
        with open(self.path("long.ini"), "wb") as f:
            f.write(long)
        with open(self.path("longer.ini"), "wb") as f:
            f.write(long + b"x")
        for command, status in [("--export", 1), ("--check", 2), ("--map", 1), ("--diff", 2)]:
            args = [command] + (["a.ini"] if command == "--diff" else [])
            took = self.run_editor(*args, "long.ini")
            self.assertNotIn(b"longer than", took.stderr, command)
            for name, stdin in [("longer.ini", None), ("-", long + b"x")]:
                r = self.run_editor(*args, name, stdin=stdin)
                self.assertEqual((r.returncode, r.stderr.decode()), (status, f"{name}: longer than {LIMIT} bytes\n"),
                                 f"{command} {name}")
        # --textconv shows what it read of it, and still succeeds.
        r = self.run_editor("--textconv", "-", stdin=long + b"x")
        self.assertEqual(r.returncode, 0)
        self.assertTrue(r.stdout.endswith(b"# and more, not read\n"))

    def test_a_report_that_cannot_be_written_says_so(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        damaged = self.a[:GOLD] + (1200).to_bytes(2, "little") + self.a[GOLD + 2:]
        with open(self.path("damaged.ini"), "wb") as f:
            f.write(damaged)
        for args, status, line in [
                (["--check", "damaged.ini"], 2, "zerariri: cannot write the findings to standard output\n"),
                (["--diff", "a.ini", "b.ini"], 2, "zerariri: cannot write the differences to standard output\n"),
                (["--textconv", "b.ini"], 1, "zerariri: cannot write the text to standard output\n"),
                (["--export", "b.ini"], 1, "zerariri: cannot write the CSV to standard output\n"),
                (["--map", "b.ini"], 1, "zerariri: cannot write the graph to standard output\n")]:
            with open("/dev/full", "wb") as full:
                r = subprocess.run([BINARY, *args], cwd=self.work, env=ENV, stdout=full, stderr=subprocess.PIPE)
            self.assertEqual((r.returncode, r.stderr.decode()), (status, line), args)

    def test_extra_arguments_are_refused_alike(self):
        for args, synopsis in [(["--help", "x"], "--help"), (["--version", "x"], "--version"),
                               (["--check", "a", "b"], "--check [FILE]"), (["--diff", "a", "b", "c"], "--diff A B"),
                               (["--textconv", "a", "b"], "--textconv FILE"), (["--map", "a", "b"], "--map [FILE]")]:
            r = self.run_editor(*args)
            self.assertEqual((r.returncode, r.stdout, r.stderr.decode()),
                             (2, b"", f"zerariri: usage: zerariri {synopsis}\n"), args)


if __name__ == "__main__":
    unittest.main()
