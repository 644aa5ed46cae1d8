"""zerariri --merge and --diff: two data files compared and three merged cell by cell, run as
the real program on files of the built-in scenario with bytes changed where the fields lie."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from tmux_session import BINARY, ENV, IMAGE_SIZE

PROVINCE_SIZE, DAIMYO_SIZE = 90, 26
GOLD, RICE, LINKS = 20, 22, 38  # offsets in a province record
POLITICS = 20  # in a daimyo record


def province(r, offset=0):
    return PROVINCE_SIZE * r + offset


def daimyo(r, offset=0):
    return PROVINCE_SIZE * 16 + DAIMYO_SIZE * r + offset


def put(image, at, data):
    return image[:at] + data + image[at + len(data):]


def word(value):
    return (value & 0xFFFF).to_bytes(2, "little")


def edited(image, *changes):
    """image with each (offset, bytes) put in place."""
    for at, data in changes:
        image = put(image, at, data)
    return image


class Commands(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-merge-")
        self.addCleanup(shutil.rmtree, self.work)
        # A file of the built-in scenario: an import of nothing into a file that does not exist.
        self.write("none.csv", "国番号\n".encode())
        self.run_editor("--import", "none.csv", "base.ini")
        self.base = self.read("base.ini")
        self.assertEqual(len(self.base), IMAGE_SIZE)

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def run_editor(self, *args):
        return subprocess.run([BINARY, *args], cwd=self.work, env=ENV, capture_output=True)

    def merge(self, ours, theirs, base=None):
        """Runs --merge on the three images; the result, the status and standard error."""
        self.write("base.ini", self.base if base is None else base)
        self.write("ours.ini", ours)
        self.write("theirs.ini", theirs)
        r = self.run_editor("--merge", "base.ini", "ours.ini", "theirs.ini")
        self.assertEqual(r.stdout, b"")
        return self.read("ours.ini"), r.returncode, r.stderr.decode()


class Merge(Commands):
    def test_two_mods_merge_cell_by_cell(self):
        # One retunes the daimyo, the other the provinces' gold and a name.
        ours = edited(self.base, *[(daimyo(r, POLITICS), word(90 + r)) for r in range(16)])
        theirs = edited(self.base, *[(province(r, GOLD), word(200 + r)) for r in range(16)],
                        (province(2), "出羽\0".encode("cp932")))
        result, status, err = self.merge(ours, theirs)
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "ours.ini: 17 changes merged in, 0 conflicts\n")
        expected = edited(ours, *[(province(r, GOLD), word(200 + r)) for r in range(16)],
                          (province(2), "出羽\0".encode("cp932")))
        self.assertEqual(result, expected)
        # The merge keeps no copy of what it replaced: git's own OURS would leave it behind.
        self.assertEqual(sorted(os.listdir(self.work)), ["base.ini", "none.csv", "ours.ini", "theirs.ini"])

    def test_a_cell_both_changed_differently_is_a_conflict_that_keeps_ours(self):
        ours = edited(self.base, (province(2, GOLD), word(99)), (daimyo(0), "織田 信長\0".encode("cp932")),
                      (province(5, RICE), word(7)))
        theirs = edited(self.base, (province(2, GOLD), word(77)), (daimyo(0), "X\0".encode()),
                        (province(5, RICE), word(7)), (province(9, GOLD), word(1)))
        result, status, err = self.merge(ours, theirs)
        self.assertEqual(status, 1)
        self.assertEqual(err.splitlines(), [
            'ours.ini: conflict: 1 奥羽: 大名: ours "織田 信長", theirs "X", was "伊達 政宗"; ours kept',
            "ours.ini: conflict: 3 羽前: 金: ours 99, theirs 77, was 38; ours kept",
            "ours.ini: 1 change merged in, 2 conflicts",
            "ours.ini: the conflicting cells keep ours; theirs are in ours.ini.conflicts.csv, "
            "which zerariri --import ours.ini.conflicts.csv ours.ini takes",
        ])
        # Theirs under the headings, for --import; ours and the base beside them.
        with open(self.path("ours.ini.conflicts.csv"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "国番号,金,ours:金,was:金,大名,ours:大名,was:大名\n"
                                       "1,42,,,X,織田 信長,伊達 政宗\n3,77,99,38,最上 義光,,\n")
        # What does not conflict is merged all the same; both making one change is none.
        self.assertEqual(result, edited(ours, (province(9, GOLD), word(1))))

    def test_a_file_merged_with_itself_is_left_as_it_was(self):
        changed = edited(self.base, (province(0, GOLD), word(5)))
        for base, ours, theirs in [(self.base, self.base, self.base), (self.base, changed, changed),
                                   (self.base, changed, self.base), (changed, changed, changed)]:
            result, status, err = self.merge(ours, theirs, base)
            self.assertEqual((status, result), (0, ours), err)
            self.assertEqual(err, "ours.ini: 0 changes merged in, 0 conflicts; the file was left as it was\n")
        # One file as all three: no write, no change.
        self.write("rida.ini", changed)
        before = os.stat(self.path("rida.ini")).st_mtime_ns
        r = self.run_editor("--merge", "rida.ini", "rida.ini", "rida.ini")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual((self.read("rida.ini"), os.stat(self.path("rida.ini")).st_mtime_ns), (changed, before))

    def test_bytes_outside_the_cells_follow_the_same_rule(self):
        # Behind a name's terminator, and after the tables.
        hidden = province(2, 10)
        cases = [
            # (ours, theirs, expected result, status, the conflict's line)
            (self.base, self.base + b"mod", self.base + b"mod", 0, None),
            (self.base + b"ours", self.base, self.base + b"ours", 0, None),
            (self.base + b"ours", self.base + b"theirs", self.base + b"ours", 1,
             "ours.ini: conflict: after the tables: ours 4 bytes, theirs 6 bytes, was 0 bytes; ours kept"),
            (self.base, edited(self.base, (hidden, b"\x01")), edited(self.base, (hidden, b"\x01")), 0, None),
            # A new name from one side, bytes behind the old one's end from the other: the name wins.
            (edited(self.base, (province(2), b"AB\0")), edited(self.base, (hidden, b"\x01")),
             edited(self.base, (province(2), b"AB\0")), 0, None),
        ]
        for ours, theirs, expected, status, conflict in cases:
            result, got, err = self.merge(ours, theirs)
            self.assertEqual((got, result), (status, expected), err)
            if conflict:
                self.assertIn(conflict, err.splitlines())

    def test_a_file_it_cannot_read_is_trouble_and_nothing_is_written(self):
        self.write("short.ini", self.base[:1000])
        for args, reason in [(("short.ini", "ours.ini", "theirs.ini"), "short.ini: 1000 bytes, fewer than 1856"),
                             (("base.ini", "ours.ini", "missing.ini"), "missing.ini: no such file"),
                             (("base.ini", "short.ini", "theirs.ini"), "short.ini: 1000 bytes, fewer than 1856")]:
            self.write("ours.ini", self.base)
            self.write("theirs.ini", edited(self.base, (province(0, GOLD), word(5))))
            r = self.run_editor("--merge", *args)
            self.assertEqual((r.returncode, r.stderr.decode()), (2, reason + "\n"))
            self.assertEqual(self.read("ours.ini"), self.base)
        r = self.run_editor("--merge", "base.ini", "ours.ini")
        self.assertEqual((r.returncode, r.stderr), (2, b"zerariri: usage: zerariri --merge BASE OURS THEIRS [PATH]\n"))


class Saver(Commands):
    """--merge saves OURS as --import saves a file: what another saver wrote meanwhile is kept."""

    def test_a_merge_racing_imports_loses_no_change_without_a_refusal(self):
        theirs = edited(self.base, (province(9, GOLD), word(1)))
        self.write("theirs.ini", theirs)
        merge = [BINARY, "--merge", "base.ini", "ours.ini", "theirs.ini"]
        lost, refused = [], 0
        for n in range(200):
            self.write("ours.ini", self.base)
            value = 100 + n
            self.write("one.csv", f"国番号,金\n1,{value}\n".encode())
            imports = [BINARY, "--import", "one.csv", "ours.ini"]
            # Started in turns, so that either may come first.
            running = [subprocess.Popen(args, cwd=self.work, env=ENV, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE) for args in ([imports, merge][::1 - 2 * (n % 2)])]
            said = {p.args[1]: (p.returncode, err.decode()) for p in running for _, err in [p.communicate()]}
            imported, merged = said["--import"], said["--merge"]
            refused += "changed by another program" in imported[1] + merged[1]
            result = self.read("ours.ini")
            if imported[0] == 0 and result[province(0, GOLD):province(0, GOLD) + 2] != word(value):
                lost.append(f"round {n}: the import's {value} is gone: {imported} {merged}")
            if merged[0] == 0 and result[province(9, GOLD):province(9, GOLD) + 2] != word(1):
                lost.append(f"round {n}: the merge's change is gone: {imported} {merged}")
        self.assertEqual(lost, [])
        print(f"\n{refused} of 200 rounds refused a file changed meanwhile", file=sys.stderr)

    def test_a_signal_during_the_save_leaves_no_temporary_file(self):
        """The rename slowed by a library put before the C library's, and the merge ended by a
        signal while its new file has a name: the handler takes that name away again."""
        if shutil.which("cc") is None:
            self.skipTest("no C compiler to build the library that slows the rename")
        slow = self.path("slow_rename.so")
        with open(self.path("slow_rename.c"), "w") as f:
            f.write("#define _GNU_SOURCE\n#include <dlfcn.h>\n#include <stdio.h>\n#include <time.h>\n"
                    "int renameat2(int a, const char* b, int c, const char* d, unsigned e) {\n"
                    "  struct timespec t = {0, 300000000}; nanosleep(&t, 0);\n"
                    "  return ((int (*)(int, const char*, int, const char*, unsigned))"
                    "dlsym(RTLD_NEXT, \"renameat2\"))(a, b, c, d, e); }\n")
        if subprocess.run(["cc", "-shared", "-fPIC", "-o", slow, f.name, "-ldl"]).returncode != 0:
            self.skipTest("the library that slows the rename does not build")
        env = dict(ENV, LD_PRELOAD=slow)
        env["ASAN_OPTIONS"] = ":".join(filter(None, (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0")))
        theirs = edited(self.base, (province(9, GOLD), word(1)))
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            self.write("ours.ini", self.base)
            self.write("theirs.ini", theirs)
            merge = subprocess.Popen([BINARY, "--merge", "base.ini", "ours.ini", "theirs.ini", "rida.ini"],
                                     cwd=self.work, env=env, stderr=subprocess.DEVNULL)
            time.sleep(0.15)
            # Named after the file merged, while its rename waits.
            self.assertEqual([n[:len(".rida.ini.zerariri-tmp.")] for n in os.listdir(self.work)
                              if "zerariri-tmp" in n], [".rida.ini.zerariri-tmp."], sig)
            merge.send_signal(sig)
            self.assertEqual(merge.wait(5), -sig)
            self.assertEqual([n for n in os.listdir(self.work) if "zerariri-tmp" in n], [], sig)
            self.assertIn(self.read("ours.ini"), (self.base, theirs), sig)

    def test_a_temporary_file_left_by_kill_9_goes_with_the_next_merge(self):
        # What a merge killed during its save leaves beside git's temporary OURS,
        # named after the file git merges.
        left = self.path(".rida.ini.zerariri-tmp.k3x9q0ab")
        with open(left, "wb") as f:
            f.write(self.base)
        self.write(".merge_file_Zq9Pl2", self.base)
        self.write("theirs.ini", edited(self.base, (province(9, GOLD), word(1))))
        r = self.run_editor("--merge", "base.ini", ".merge_file_Zq9Pl2", "theirs.ini", "rida.ini")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertFalse(os.path.exists(left))
        self.assertEqual(sorted(n for n in os.listdir(self.work) if n.startswith(".")), [".merge_file_Zq9Pl2"])


class Diff(Commands):
    def diff(self, a, b):
        self.write("a.ini", a)
        self.write("b.ini", b)
        r = self.run_editor("--diff", "a.ini", "b.ini")
        self.assertEqual(r.stderr, b"")
        return r.returncode, r.stdout.decode()

    def test_equal_files(self):
        self.assertEqual(self.diff(self.base, self.base), (0, ""))

    def test_one_cell(self):
        self.assertEqual(self.diff(self.base, edited(self.base, (province(2, GOLD), word(99)))),
                         (1, "3 羽前: 金: 38 → 99\n"))
        self.assertEqual(self.diff(self.base, edited(self.base, (province(0), b' "x\0'))),
                         (1, '1 奥羽: 国名: "奥羽" → " ""x"\n'))
        self.assertEqual(self.diff(self.base, edited(self.base, (province(0, 10), b"\x01"))),
                         (1, "1 奥羽: 国名: the bytes behind its end differ\n"))
        self.assertEqual(self.diff(self.base, self.base + b"\0\0"), (1, "after the tables: 0 bytes → 2 bytes\n"))

    def test_every_cell(self):
        # Every byte of the other file differs: each cell is one line, in the CSV's order.
        other = bytes((b + 0x41) % 256 for b in self.base)
        status, out = self.diff(self.base, other)
        lines = out.splitlines()
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 16 * 16)
        self.assertTrue(lines[0].startswith("1 奥羽: 国名: "), lines[0])
        self.assertTrue(lines[1].startswith("1 奥羽: 金: 42 → "), lines[1])
        self.assertTrue(lines[-1].startswith("16 摂津: word_88: 1 → "), lines[-1])

    def test_trouble(self):
        self.write("short.ini", self.base[:10])
        for args, err in [(("base.ini", "missing.ini"), b"missing.ini: no such file\n"),
                          (("short.ini", "base.ini"), b"short.ini: 10 bytes, fewer than 1856\n"),
                          (("base.ini",), b"zerariri: usage: zerariri --diff A B\n")]:
            r = self.run_editor("--diff", *args)
            self.assertEqual((r.returncode, r.stdout, r.stderr), (2, b"", err))


if __name__ == "__main__":
    unittest.main()
