"""zerariri --map: the DOT graph of the provinces, rendered by Graphviz's dot, whose edges must be
what the links say. Skipped with the reason where dot is missing or does not work."""

import json
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import BINARY, ENV, IMAGE_SIZE

PROVINCE_SIZE = 90
LINKS = 38  # offset of the links in a province record
DEFAULT_LINKS = ["BC", "ACDEHI", "ABI", "BEFH", "BD", "DGH", "FHL", "BDFGIJL", "BCHJ", "HIKLO", "JO",
                 "GHJMNO", "LNP", "LMOP", "JKLN", "MN"]


def dot_works():
    """Why dot cannot be used here, or None."""
    if shutil.which("dot") is None:
        return "dot (Graphviz) is not installed"
    probe = subprocess.run(["dot", "-Tjson"], input=b"digraph { a -> b }", capture_output=True)
    if probe.returncode != 0 or b'"edges"' not in probe.stdout:
        return "dot does not render JSON: " + probe.stderr.decode(errors="replace")
    return None


def with_links(image, r, letters):
    at = PROVINCE_SIZE * r + LINKS
    field = letters.encode() + b"\0"
    return image[:at] + field + image[at + len(field):]


def expected_edges(links):
    """Mutual pairs (lower number first) and one-way arrows, as province numbers."""
    lists = [{ord(c) - ord("A") for c in l if "A" <= c <= "P"} for l in links]
    mutual, arrows = set(), set()
    for a, targets in enumerate(lists):
        for b in targets:
            if a != b and a in lists[b]:
                mutual.add((min(a, b) + 1, max(a, b) + 1))
            else:
                arrows.add((a + 1, b + 1))
    return mutual, arrows


class Map(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-map-")
        self.addCleanup(shutil.rmtree, self.work)
        # A file of the built-in scenario: an import of nothing into a file that does not exist.
        with open(os.path.join(self.work, "none.csv"), "w") as f:
            f.write("国番号\n")
        self.run_editor("--import", "none.csv", "defaults.ini")
        with open(os.path.join(self.work, "defaults.ini"), "rb") as f:
            self.defaults = f.read()
        self.assertEqual(len(self.defaults), IMAGE_SIZE)

    def run_editor(self, *args, check=True):
        r = subprocess.run([BINARY, *args], cwd=self.work, env=ENV, capture_output=True)
        if check:
            self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def rendered_edges(self, image):
        path = os.path.join(self.work, "rida.ini")
        with open(path, "wb") as f:
            f.write(image)
        dot = self.run_editor("--map").stdout
        self.assertIn("1 奥羽".encode(), dot)
        rendered = subprocess.run(["dot", "-Tjson"], input=dot, capture_output=True)
        self.assertEqual(rendered.returncode, 0, rendered.stderr)
        self.assertEqual(rendered.stderr, b"")  # no warnings either
        graph = json.loads(rendered.stdout)
        number = {o["_gvid"]: int(o["name"][1:]) for o in graph["objects"]}
        self.assertEqual(sorted(number.values()), list(range(1, 17)))
        labels = {number[o["_gvid"]]: o["label"] for o in graph["objects"]}
        mutual, arrows = set(), set()
        for e in graph.get("edges", []):
            tail, head = number[e["tail"]], number[e["head"]]
            if e.get("dir") == "none":
                self.assertNotEqual(e.get("color"), "red")
                mutual.add((min(tail, head), max(tail, head)))
            else:
                self.assertEqual(e.get("color"), "red", "a one-way link stands out")
                arrows.add((tail, head))
        self.assertEqual(len(graph.get("edges", [])), len(mutual) + len(arrows), "each link drawn once")
        return mutual, arrows, labels

    def test_the_built_in_scenario_is_all_lines(self):
        if reason := dot_works():
            self.skipTest(reason)
        mutual, arrows, labels = self.rendered_edges(self.defaults)
        self.assertEqual((mutual, arrows), expected_edges(DEFAULT_LINKS))
        self.assertEqual(arrows, set())
        self.assertEqual(labels[1], "1 奥羽\\n伊達 政宗")
        self.assertEqual(labels[10], "10 加賀\\n佐々木 義賢")

    def test_links_not_returned_are_arrows(self):
        if reason := dot_works():
            self.skipTest(reason)
        links = list(DEFAULT_LINKS)
        links[0] = "BCP"      # 16 does not list 1
        links[2] = "A"        # 2 and 9 list 3, which lists neither back
        links[4] = "BDEBZa"   # itself, twice, and letters that name no province
        image = self.defaults
        for r, letters in enumerate(links):
            image = with_links(image, r, letters)
        # A name with what DOT strings must escape.
        image = image[:PROVINCE_SIZE * 5] + b'"x\\\0' + image[PROVINCE_SIZE * 5 + 4:]
        mutual, arrows, labels = self.rendered_edges(image)
        self.assertEqual((mutual, arrows), expected_edges(links))
        self.assertEqual(arrows, {(1, 16), (2, 3), (9, 3), (5, 5)})
        self.assertEqual(labels[6], '6 "x\\\\\\n今川 義元')

    def test_names_are_drawn_as_they_are(self):
        """A label reads HTML entities: names that look like them are drawn literally all the same."""
        if reason := dot_works():
            self.skipTest(reason)
        names = {0: b"&lt;", 1: b"&#65;", 2: b"&copy;", 3: b"a&b", 4: b"&amp;"}
        image = self.defaults
        for r, name in names.items():
            at = PROVINCE_SIZE * r
            image = image[:at] + name + b"\0" + image[at + len(name) + 1:]
        daimyo = 16 * PROVINCE_SIZE + 26 * 5  # the daimyo of province 6
        image = image[:daimyo] + b"&gt;&\0" + image[daimyo + 6:]
        with open(os.path.join(self.work, "rida.ini"), "wb") as f:
            f.write(image)
        plain = subprocess.run(["dot", "-Tplain"], input=self.run_editor("--map").stdout, capture_output=True)
        self.assertEqual(plain.returncode, 0, plain.stderr)
        labels = {}
        for line in plain.stdout.decode().splitlines():
            if line.startswith("node "):
                fields = shlex.split(line)
                labels[int(fields[1][1:])] = fields[6]
        for r, name in names.items():
            self.assertTrue(labels[r + 1].startswith(f"{r + 1} {name.decode()}\\n"), labels[r + 1])
        self.assertTrue(labels[6].endswith("\\n&gt;&"), labels[6])


if __name__ == "__main__":
    unittest.main()
