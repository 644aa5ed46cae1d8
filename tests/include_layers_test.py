"""The include check on small trees of its own: each planted include that
points up or aside is reported, and a tree that only points down passes."""

import contextlib
import io
import pathlib
import tempfile
import unittest

import include_layers

# A tree that points down only: each layer's file includes one it builds on,
# each platform file its own system's file of such a layer.
DOWNWARD = {
    "text/utf8.h": [],
    "text/linux/widths.cpp": ["text/utf8.h"],
    "console/screen.h": ["text/utf8.h"],
    "console/linux/tty.cpp": ["console/screen.h", "text/linux/widths.h"],
    "console/windows/tty.cpp": ["console/screen.h"],
    "data/file.h": ["text/utf8.h"],
    "data/linux/file.cpp": ["data/file.h", "text/linux/widths.h"],
    "editor/main.cpp": ["editor/main.h", "data/file.h", "console/screen.h", "editor/entry.h"],
    "editor/entry.cpp": ["editor/entry.h", "data/file.h"],
}

# Each planted include, into which file, and what the check must say of it.
PLANTED = [
    ("text/utf8.h", "console/screen.h", "console/ is above text/"),
    ("text/linux/widths.cpp", "data/file.h", "data/ is above text/"),
    ("console/screen.h", "data/file.h", "data/ is beside console/"),
    ("console/linux/tty.cpp", "data/file_write.h", "data/ is beside console/"),
    ("data/file.h", "console/message_row.h", "console/ is beside data/"),
    ("data/linux/file.cpp", "console/terminal.h", "console/ is beside data/"),
    ("data/file.h", "editor/table_screen.h", "editor/ is above data/"),
    ("console/windows/tty.cpp", "data/windows/path.h", "data/ is beside console/"),
    ("data/file.h", "data/linux/file.h", "linux code included by shared code"),
    ("data/linux/file.cpp", "text/windows/widths.h", "windows code included by linux code"),
    ("editor/main.cpp", "tests/helpers.h", "tests/helpers.h is outside the layers editor -> data -> console -> text"),
]


def make_tree(root, files):
    for name, targets in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("".join(f'#include "{t}"\n' for t in targets) + "#include <string>\n", encoding="utf-8")


class IncludeLayers(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = pathlib.Path(folder.name)
        make_tree(self.root, DOWNWARD)

    def check(self):
        with contextlib.redirect_stdout(io.StringIO()) as out:
            status = include_layers.main(["include_layers.py", str(self.root)])
        return status, include_layers.faults(self.root), out.getvalue()

    def test_a_tree_that_points_down_passes(self):
        status, lines, _ = self.check()
        self.assertEqual((status, lines), (0, []))

    def test_each_planted_include_fails_and_is_named(self):
        for source, target, why in PLANTED:
            with self.subTest(source=source, target=target):
                make_tree(self.root, {source: DOWNWARD[source] + [target]})
                status, lines, out = self.check()
                self.assertEqual(status, 1)
                self.assertEqual(lines, [f'{source}: #include "{target}": {why}'])
                self.assertIn(lines[0], out)
                make_tree(self.root, {source: DOWNWARD[source]})

    def test_two_files_that_include_each_other_fail(self):
        make_tree(self.root, {"editor/entry.cpp": DOWNWARD["editor/entry.cpp"] + ["editor/main.h"]})
        status, lines, out = self.check()
        self.assertEqual((status, lines), (1, ["editor/entry and editor/main include each other"]))
        self.assertIn(lines[0], out)

    def test_the_product_tree_points_down_only(self):
        root = pathlib.Path(__file__).resolve().parent.parent
        self.assertEqual(include_layers.faults(root), [])


if __name__ == "__main__":
    unittest.main()
