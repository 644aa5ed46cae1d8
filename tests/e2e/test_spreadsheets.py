"""Names that look like numbers, dates, truth values or formulas, through --export --excel, a real
spreadsheet that opens the CSV and saves it again, and --import: no cell may change. gnumeric's
ssconvert and LibreOffice headless, each skipped with the reason where it is missing or does not
work."""

import csv
import os
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import BINARY, ENV, IMAGE_SIZE

# Each kind, in both widths where a Japanese input method types the other.
PROVINCE_NAMES = ["0042", "１２３", "1E5", "50%", "$100", "￥100", "1/2", "12:30",
                  "TRUE", "false", "－3", "=1+1", "+3", "-3", "@SUM", "1 1/2"]
DAIMYO_NAMES = ["＝１", "＋１", "＠A", "1,000", "(5)", "１．５", "2024-01-01", "1月2日",
                "12:30:00", "True", "１／２", "１e５", "'abc", '"1"', "1e-3", "-"]
# LibreOffice's CSV filter: comma, double quote, UTF-8, from line 1, Japanese, quoted cells read
# as text, special numbers (dates, times, scientific notation) detected; formulas evaluated on
# import; the export in the same terms.
LIBREOFFICE_IN = "CSV:44,34,76,1,,1041,false,true,false,false,false,,true"
LIBREOFFICE_OUT = "csv:Text - txt - csv (StarCalc):44,34,76,1,,1041,false,true,false,false,false,,false,true"


class Spreadsheets(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-sheet-")
        self.addCleanup(shutil.rmtree, self.work)
        with open(self.path("names.csv"), "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f, lineterminator="\n")
            writer.writerow(["国番号", "国名", "大名"])
            for r in range(16):
                writer.writerow([r + 1, PROVINCE_NAMES[r], DAIMYO_NAMES[r]])
        self.run_editor("--import", "names.csv", "rida.ini")
        with open(self.path("rida.ini"), "rb") as f:
            self.image = f.read()
        self.assertEqual(len(self.image), IMAGE_SIZE)
        with open(self.path("sheet.csv"), "wb") as f:
            f.write(self.run_editor("--export", "--excel").stdout)

    def path(self, name):
        return os.path.join(self.work, name)

    def run_editor(self, *args):
        r = subprocess.run([BINARY, *args], cwd=self.work, env=ENV, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return r

    def assert_round_trip(self, saved, quotes_doubled=True):
        """The spreadsheet kept every name as the same text, and the import changes nothing. One
        whose formulas do not double a quote inside a text keeps such a name's formula as text,
        which the import reads back as the name all the same."""
        def kept(name):
            return name if quotes_doubled or '"' not in name else '="' + name.replace('"', '""') + '"'
        with open(self.path(saved), encoding="utf-8-sig", newline="") as f:
            rows = list(csv.reader(f))
        self.assertEqual([row[1] for row in rows[1:]], [kept(n) for n in PROVINCE_NAMES])
        self.assertEqual([row[9] for row in rows[1:]], [kept(n) for n in DAIMYO_NAMES])
        r = self.run_editor("--import", saved)
        self.assertEqual(r.stderr, b"rida.ini: no cell changed; the file was left as it was\n")
        with open(self.path("rida.ini"), "rb") as f:
            self.assertEqual(f.read(), self.image)

    def spreadsheet(self, command, output):
        """Runs a spreadsheet's converter; why it does not work here, or None."""
        try:
            r = subprocess.run(command, cwd=self.work, capture_output=True, timeout=120,
                               env=dict(ENV, HOME=self.work))
        except (OSError, subprocess.TimeoutExpired) as e:
            return f"{command[0]} does not run: {e}"
        if r.returncode != 0 or not os.path.exists(self.path(output)):
            return f"{command[0]} wrote no CSV: " + r.stderr.decode(errors="replace")
        return None

    def test_gnumeric(self):
        if shutil.which("ssconvert") is None:
            self.skipTest("gnumeric's ssconvert is not installed")
        if reason := self.spreadsheet(["ssconvert", "sheet.csv", "gnumeric.csv"], "gnumeric.csv"):
            self.skipTest(reason)
        self.assert_round_trip("gnumeric.csv", quotes_doubled=False)  # its formulas escape a quote with a backslash

    def test_libreoffice(self):
        soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if soffice is None:
            self.skipTest("LibreOffice is not installed")
        os.mkdir(self.path("lo"))
        profile = "-env:UserInstallation=file://" + self.path("lo-profile")
        command = [soffice, profile, "--headless", "--norestore", "--infilter=" + LIBREOFFICE_IN,
                   "--convert-to", LIBREOFFICE_OUT, "--outdir", "lo", "sheet.csv"]
        if reason := self.spreadsheet(command, os.path.join("lo", "sheet.csv")):
            self.skipTest(reason)
        self.assert_round_trip(os.path.join("lo", "sheet.csv"))


# Names with a blank at an edge, ASCII and ideographic, which any RFC 4180 writer writes unquoted.
EDGE_PROVINCES = [" 奥羽", "奥羽 ", "\u3000奥羽", "奥羽\u3000", " 奥 ", "\u3000\u3000", " ", "羽前"]
EDGE_DAIMYO = [" 伊達 政宗", "伊達 政宗 ", "\u3000伊達", "伊達\u3000", "\u3000伊達\u3000", "  ", "最上 義光", " A "]


class EdgeBlanks(unittest.TestCase):
    """A scenario whose names begin or end with blanks, exported, written again by a CSV writer
    that quotes only where RFC 4180 must, and imported: no cell changes."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-edges-")
        self.addCleanup(shutil.rmtree, self.work)
        self.write_rows("names.csv", [["国番号", "国名", "大名"]] +
                        [[r + 1, EDGE_PROVINCES[r], EDGE_DAIMYO[r]] for r in range(len(EDGE_PROVINCES))])
        r = self.run_editor("--import", "names.csv")
        self.assertIn("rida.ini: 16 cells changed in 8 rows", r.stderr.decode())
        with open(self.path("rida.ini"), "rb") as f:
            self.image = f.read()

    def path(self, name):
        return os.path.join(self.work, name)

    def write_rows(self, name, rows):
        with open(self.path(name), "w", newline="", encoding="utf-8") as f:
            csv.writer(f, lineterminator="\n").writerows(rows)
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def run_editor(self, *args):
        r = subprocess.run([BINARY, *args], cwd=self.work, env=ENV, capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        return r

    def assert_unchanged_by(self, name):
        r = self.run_editor("--import", name)
        self.assertEqual(r.stderr, b"rida.ini: no cell changed; the file was left as it was\n")
        with open(self.path("rida.ini"), "rb") as f:
            self.assertEqual(f.read(), self.image)

    def test_python_csv_writer(self):
        rows = list(csv.reader(self.run_editor("--export").stdout.decode().splitlines()))
        self.assertEqual([row[1] for row in rows[1:9]], EDGE_PROVINCES)
        self.assertEqual([row[9] for row in rows[1:9]], EDGE_DAIMYO)
        text = self.write_rows("python.csv", rows)
        self.assertIn("\n1, 奥羽,", text)  # written unquoted, as the export does not
        self.assertIn('\n1," 奥羽",', self.run_editor("--export").stdout.decode())
        self.assert_unchanged_by("python.csv")

    def test_gnumeric(self):
        if shutil.which("ssconvert") is None:
            self.skipTest("gnumeric's ssconvert is not installed")
        with open(self.path("export.csv"), "wb") as f:
            f.write(self.run_editor("--export").stdout)
        r = subprocess.run(["ssconvert", "export.csv", "gnumeric.csv"], cwd=self.work, capture_output=True,
                           timeout=120, env=dict(ENV, HOME=self.work))
        if r.returncode != 0 or not os.path.exists(self.path("gnumeric.csv")):
            self.skipTest("ssconvert wrote no CSV: " + r.stderr.decode(errors="replace"))
        self.assert_unchanged_by("gnumeric.csv")

    def test_a_hand_written_blank_is_kept_and_named(self):
        with open(self.path("hand.csv"), "w", encoding="utf-8") as f:
            f.write("国番号, 国名 ,金\n9, 越後, 77 \n")
        r = self.run_editor("--import", "hand.csv")
        self.assertEqual(r.stderr.decode().splitlines(), [
            "hand.csv:1: note: blanks around 1 unquoted heading dropped; a quoted cell keeps them",
            'hand.csv:2: note: 1 name begins or ends with a blank, kept as written: row 9 国名 " 越後"',
            "rida.ini: 2 cells changed in 1 row",
        ])
        # --diff quotes the name where its blank would hide.
        out = subprocess.run([BINARY, "--diff", "rida.ini", "-"], input=self.image, cwd=self.work, env=ENV,
                             capture_output=True)
        self.assertEqual(out.stdout.decode().splitlines(), ['9 " 越後": 国名: " 越後" → "越後"', '9 " 越後": 金: 77 → 79'])


if __name__ == "__main__":
    unittest.main()
