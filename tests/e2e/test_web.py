"""zerariri.html in headless Chromium, driven through selenium from file:// as a player's keys
reach it.

ZERARIRI_PAGE names the page; ZERARIRI_LINUX, where set, the Linux build, which must write the
same file for the same keys. Skipped with the reason where chromium, chromedriver or selenium
is missing.
"""

import base64
import os
import shutil
import tempfile
import time
import unittest

import tmux_session
from tmux_session import (BUILT_IN, CHANGED, IMAGE_SIZE, QUESTION, SEPARATORS, UNCHANGED, TmuxSession, field,
                          misaligned, wait_until)

PAGE = os.path.abspath(os.environ.get("ZERARIRI_PAGE", os.path.join("..", "..", "build-web", "zerariri.html")))
LINUX = os.environ.get("ZERARIRI_LINUX")
CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
CHROMEDRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
DEADLINE = 20.0
GOLD = 20  # offset of the first province's gold in the file
DAIMYO = 1440  # offset of the first daimyo's name
NAME_PROMPT = "名称 (cancel='/') ->"
NUMBER_PROMPT = "数値 (cancel='/') ->"
SAVED = "セーブしました。"
TOO_SMALL = "画面が小さすぎます"

webdriver = None


def setUpModule():
    global webdriver
    for path, package in ((CHROMIUM, "chromium"), (CHROMEDRIVER, "chromium-driver")):
        if not os.access(path, os.X_OK):
            raise unittest.SkipTest(f"no {path} (apt-get install {package})")
    try:
        from selenium import webdriver as selenium_webdriver
    except ImportError:
        raise unittest.SkipTest("no selenium for this python (apt-get install python3-selenium; "
                                "run it with Debian's /usr/bin/python3)")
    webdriver = selenium_webdriver
    if not os.path.exists(PAGE):
        raise unittest.SkipTest(f"no page at {PAGE}: build it first")


class Browser:
    """One headless Chromium with a download folder of its own, on the page."""

    def __init__(self, width=1000, height=700):
        from selenium.webdriver.chrome.service import Service
        self.downloads = tempfile.mkdtemp(prefix="zerariri-e2e-web-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    f"--window-size={width},{height}", f"--user-data-dir={self.downloads}/profile"):
            options.add_argument(arg)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                        {"behavior": "allow", "downloadPath": self.downloads})
            self.open()
        except BaseException:
            self.close()
            raise

    def open(self):
        self.driver.get("file://" + PAGE)
        self.wait_for(lambda s: len(s) > 2 and "国番号" in s[1] and s[-1].strip() or any(TOO_SMALL in line for line in s),
                      "the first frame")

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def screen(self):
        """The screen's rows as text, a wide character one character over two columns, as a
        terminal shows it."""
        return self.run("return [...document.querySelectorAll('#rows .row')].map(r => r.textContent)")

    def wait_for(self, predicate, what="the expected screen"):
        def matching():
            screen = self.screen()
            return screen if predicate(screen) else None
        return wait_until(matching, what, lambda: "; screen was:\n" + "\n".join(self.screen()), seconds=DEADLINE)

    def wait_text(self, needle):
        return self.wait_for(lambda s: any(needle in line for line in s), repr(needle))

    def keys(self, *keys):
        """Keys as the keyboard gives them, to whatever has the focus, each on its own."""
        from selenium.webdriver.common.action_chains import ActionChains
        for key in keys:
            ActionChains(self.driver).send_keys(key).perform()

    def bar_columns(self, rows):
        """For each of those rows, the columns where its '|' characters are drawn, measured from
        the page's layout in widths of a digit."""
        return self.run("""
            const cell = document.getElementById('probe').getBoundingClientRect().width / 10;
            return arguments[0].map(r => {
                const row = document.querySelectorAll('#rows .row')[r], left = row.getBoundingClientRect().left;
                const columns = [];
                for (const span of row.children) {
                    const text = span.firstChild;
                    for (let i = 0; i < text.length; i++) {
                        if (text.data[i] !== '|') continue;
                        const range = document.createRange();
                        range.setStart(text, i);
                        range.setEnd(text, i + 1);
                        columns.push(Math.round((range.getBoundingClientRect().left - left) / cell));
                    }
                }
                return columns;
            });""", list(rows))

    def ctrl(self, key):
        """key held with Ctrl."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL).perform()

    def bells(self):
        return self.run("return window.zerariri.bells")

    def downloaded(self, name, count=1):
        """The bytes of the download that the browser saved under name (the count-th of that name)."""
        stem, dot, suffix = name.rpartition(".")
        path = os.path.join(self.downloads, name if count == 1 else f"{stem} ({count - 1}){dot}{suffix}")
        wait_until(lambda: os.path.exists(path), f"the download of {os.path.basename(path)}",
                   lambda: f"; folder holds {sorted(os.listdir(self.downloads))}", seconds=DEADLINE)
        with open(path, "rb") as f:
            return f.read()

    def choose_file(self, input_id, path, asked=False):
        """A file given to one of the page's file inputs, as its picker would; hidden again
        unless the page then asks a question, which holds the page until answered."""
        element = self.driver.find_element("id", input_id)
        self.run("arguments[0].hidden = false", element)
        element.send_keys(path)
        if not asked:
            self.run("arguments[0].hidden = true", element)

    def paste(self, text):
        """A paste into the page, as the browser delivers one from the clipboard."""
        self.run("""const e = new Event('paste', {bubbles: true, cancelable: true});
                    e.clipboardData = {getData: () => arguments[0]};
                    document.getElementById('keys').dispatchEvent(e);""", text)

    def click(self, element_id):
        self.driver.find_element("id", element_id).click()


def selected(screen, entry, f):
    return field(screen[entry + 1], f).startswith(">")


class FirstFrame(unittest.TestCase):
    def test_title_header_rows_and_status_line(self):
        with Browser() as b:
            screen = b.screen()
            self.assertIn("<<< vudaz　データユーティリティ Ver.1.00 >>>", screen[0])
            self.assertEqual(misaligned(screen[2:18]), [])
            self.assertEqual([line.split("|")[0].strip() for line in screen[2:18]], [str(n) for n in range(1, 17)])
            self.assertIn("伊達 政宗", screen[2])
            self.assertTrue(screen[24].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[24])
            self.assertTrue(selected(screen, 1, 0))
            # Drawn, the bars stand in the columns of the terminal's, after kanji as after digits.
            self.assertEqual(b.bar_columns(range(1, 18)), [SEPARATORS] * 17)

    def test_a_narrow_window_shows_the_notice_until_it_is_wide_again(self):
        for narrow_at_start in (False, True):
            with self.subTest(narrow_at_start=narrow_at_start), Browser(width=420 if narrow_at_start else 1000) as b:
                if not narrow_at_start:
                    b.driver.set_window_size(420, 700)
                b.wait_text(TOO_SMALL)
                b.keys("s")  # held back while the notice stands
                b.driver.set_window_size(1000, 700)
                screen = b.wait_for(lambda s: "国番号" in s[1], "the table again")
                self.assertEqual(misaligned(screen[2:18]), [])
                self.assertTrue(screen[24].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[24])
                time.sleep(0.3)
                self.assertNotIn(SAVED, "".join(b.screen()))
                self.assertEqual(b.run("return window.zerariri.downloads"), [])

    def test_a_low_window_shows_fewer_rows_that_scroll(self):
        from selenium.webdriver.common.keys import Keys
        with Browser(height=400) as b:
            screen = b.screen()
            self.assertLess(len(screen), 25)
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            b.keys(Keys.PAGE_DOWN, Keys.PAGE_DOWN, Keys.PAGE_DOWN)
            b.wait_for(lambda s: any(line.startswith("     16|>") for line in s), "entry 16 scrolled into view")


class Editing(unittest.TestCase):
    def test_a_number_a_kanji_name_a_refused_value_undo_and_redo(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            b.keys(Keys.ARROW_RIGHT, " ")
            b.wait_text(NUMBER_PROMPT)
            bells = b.bells()
            b.keys("1000", Keys.ENTER)
            wait_until(lambda: b.bells() > bells, "the bell for 1000")
            b.wait_text(NUMBER_PROMPT)
            b.keys(Keys.ESCAPE, "99", Keys.ENTER)  # the refused line comes back: Esc empties it
            screen = b.wait_for(lambda s: field(s[2], 1) == "> 99", "99 as entry 1's gold")
            self.assertTrue(screen[24].startswith(f"{BUILT_IN} {CHANGED}"), screen[24])
            changed = b.run("return document.querySelectorAll('#rows .row')[2].querySelector('.f14').textContent")
            self.assertEqual(changed.strip(), "99")
            b.keys(Keys.END, Keys.LEFT, Keys.LEFT, Keys.LEFT, " ")
            b.wait_text(NAME_PROMPT)
            b.keys("織田", " ", "信長", Keys.ENTER)
            screen = b.wait_for(lambda s: "織田 信長" in s[2], "the new name")
            self.assertEqual(misaligned(screen[2:18]), [])
            b.keys("u")
            b.wait_for(lambda s: "伊達 政宗" in s[2], "the name taken back")
            b.ctrl("r")
            b.wait_for(lambda s: "織田 信長" in s[2], "the name stored again")
            b.ctrl(Keys.HOME)
            b.wait_for(lambda s: selected(s, 1, 0), "the first cell")

    def test_the_keys_of_the_terminal_editor_reach_it_from_the_keyboard(self):
        from selenium.webdriver.common.keys import Keys
        last = len(SEPARATORS) - 1  # the last field
        steps = [  # (what, keys, Ctrl held, what the screen then shows)
            ("PageDown, the focus on the page", Keys.PAGE_DOWN, False, lambda s: selected(s, 16, 0)),
            ("PageUp", Keys.PAGE_UP, False, lambda s: selected(s, 1, 0)),
            ("End", Keys.END, False, lambda s: selected(s, 1, last)),
            ("Home", Keys.HOME, False, lambda s: selected(s, 1, 0)),
            ("Ctrl-End", Keys.END, True, lambda s: selected(s, 16, last)),
            ("Ctrl-Home", Keys.HOME, True, lambda s: selected(s, 1, 0)),
            ("keypad 6", Keys.NUMPAD6, False, lambda s: selected(s, 1, 1)),
            ("keypad 2", Keys.NUMPAD2, False, lambda s: selected(s, 2, 1)),
            ("Up", Keys.ARROW_UP, False, lambda s: selected(s, 1, 1)),
            ("F2", Keys.F2, False, lambda s: s[23].startswith(NUMBER_PROMPT + " ")),
            ("F3", Keys.F3, False, lambda s: s[23].startswith(NUMBER_PROMPT + "42 ")),
            ("Backspace", Keys.BACKSPACE, False, lambda s: s[23].startswith(NUMBER_PROMPT + "4 ")),
            ("Left and Delete", Keys.LEFT + Keys.DELETE, False, lambda s: s[23].startswith(NUMBER_PROMPT + " ")),
            ("typed", "123", False, lambda s: s[23].startswith(NUMBER_PROMPT + "123 ")),
            ("Ctrl-U", "u", True, lambda s: s[23].startswith(NUMBER_PROMPT + " ")),
            ("/ cancels", "/" + Keys.ENTER, False, lambda s: field(s[2], 1) == "> 42" and "cancel" not in s[23]),
            ("Ctrl-L", "l", True, lambda s: s[5].startswith("      4|     武蔵|")),
        ]
        with Browser() as b:
            for what, keys, ctrl, shown in steps:
                with self.subTest(what):
                    if what.endswith("the focus on the page"):  # as after a click beside the screen
                        b.run("document.activeElement.blur()")
                    if what == "Ctrl-L":  # draws every cell again, over whatever else changed them
                        b.run("document.querySelectorAll('#rows .row')[5].textContent = 'scribbled'")
                    b.ctrl(keys) if ctrl else b.keys(*keys)
                    b.wait_for(shown, what)

    def test_a_paste_is_never_keys_but_text_for_the_line(self):
        with Browser() as b:
            b.paste("s u\r")
            b.keys(" ")
            screen = b.wait_text(NAME_PROMPT)
            self.assertNotIn(SAVED, "".join(screen))
            self.assertEqual(b.run("return window.zerariri.downloads"), [])
            b.paste("北条")
            b.wait_text("->北条")


    def test_what_an_input_method_composes_is_typed_and_its_keys_are_its_own(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            b.keys(Keys.END, Keys.LEFT, Keys.LEFT, Keys.LEFT, " ")
            b.wait_text(NAME_PROMPT)
            # Keys pressed while composing (Enter chooses a candidate) belong to the input method.
            b.run("""const keys = document.getElementById('keys');
                     keys.dispatchEvent(new CompositionEvent('compositionstart', {bubbles: true}));
                     for (const [key, code] of [['h', 72], ['Process', 229], ['Enter', 13]]) {
                         keys.dispatchEvent(new KeyboardEvent('keydown', {key, keyCode: code, isComposing: true,
                                                                          bubbles: true, cancelable: true}));
                     }
                     keys.dispatchEvent(new CompositionEvent('compositionend', {data: '北条', bubbles: true}));""")
            b.wait_text("->北条")
            b.keys(" ", "氏康", Keys.ENTER)
            b.wait_for(lambda s: "北条 氏康" in s[2], "the composed name stored")


class Saving(unittest.TestCase):
    KEYS = ["Right", "Space", "99", "Enter", "End", "Left", "Left", "Left", "Space", "織田 信長", "Enter", "s"]

    def page_save(self):
        from selenium.webdriver.common.keys import Keys
        names = {"Right": Keys.ARROW_RIGHT, "Left": Keys.ARROW_LEFT, "End": Keys.END, "Space": " ",
                 "Enter": Keys.ENTER}
        with Browser() as b:
            for key in self.KEYS:
                b.keys(names.get(key, key))
                if key == "Space":
                    b.wait_for(lambda s: "cancel='/'" in s[23], "the prompt")
            b.wait_text(SAVED)
            return b.downloaded("rida.ini")

    def linux_save(self):
        tmux_session.BINARY = LINUX
        with TmuxSession.editor() as s:
            for key in self.KEYS:
                if len(key) > 1 and key.isascii() and key.isalpha():
                    s.keys(key)
                else:
                    s.text(key)
                if key == "Space":
                    s.wait_for(lambda sc: "cancel='/'" in sc[23], "the prompt")
                elif key[0].isdigit() or not key.isascii():
                    s.wait_text("->" + key)  # typed apart from Enter: the two in one read would be a paste
            s.wait_text(SAVED)
            s.leave()
            with open(os.path.join(s.cwd, "rida.ini"), "rb") as f:
                return f.read()

    def test_the_download_is_what_the_linux_build_writes(self):
        saved = self.page_save()
        self.assertEqual(len(saved), IMAGE_SIZE)
        self.assertEqual(saved[GOLD:GOLD + 2], (99).to_bytes(2, "little"))
        self.assertEqual(saved[DAIMYO:DAIMYO + 10], "織田 信長\0".encode("cp932"))
        if not LINUX or not os.access(LINUX, os.X_OK):
            self.skipTest(f"no Linux build at {LINUX!r} to compare with (ZERARIRI_LINUX_BINARY)")
        self.assertEqual(saved, self.linux_save())


def with_gold(image, gold):
    return image[:GOLD] + gold.to_bytes(2, "little") + image[GOLD + 2:]


# A stand-in for the browser's file picker, which headless Chromium refuses at once: a handle
# on the file given, whose writes the page keeps in window.written (or refused, where asked).
PICKER = """
const [name, data, refuse] = arguments;
const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
window.written = null;
const handle = {
    kind: 'file', name,
    getFile: async () => new File([bytes], name),
    createWritable: async () => {
        if (refuse) throw new DOMException('not allowed', 'NotAllowedError');
        return {write: async b => { window.written = btoa(String.fromCharCode(...new Uint8Array(b))); },
                close: async () => {}};
    },
};
window.showOpenFilePicker = async () => [handle];
"""


class Files(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="zerariri-e2e-web-files-")
        self.addCleanup(shutil.rmtree, self.work, True)

    @staticmethod
    def built_in(b):
        """The built-in scenario's bytes, as the page saves them."""
        b.keys("s")
        b.wait_text(SAVED)
        return b.downloaded("rida.ini")

    def edit_gold(self, b, name, value):
        from selenium.webdriver.common.keys import Keys
        b.keys(Keys.ARROW_RIGHT, " ")
        b.wait_text(NUMBER_PROMPT)
        b.keys(str(value), Keys.ENTER)
        b.wait_for(lambda s: field(s[2], 1) == f"> {value}", f"{value} as entry 1's gold")
        b.keys("s")
        b.wait_text(name + QUESTION[len("rida.ini"):])

    def test_a_file_from_the_button_opens_and_saves_under_its_name_after_the_question(self):
        with Browser() as b:
            image = with_gold(self.built_in(b), 77)
            path = os.path.join(self.work, "mine.ini")
            with open(path, "wb") as f:
                f.write(image)
            b.choose_file("open-input", path)
            screen = b.wait_for(lambda s: s and s[-1].startswith(f"mine.ini {UNCHANGED}"), "mine.ini on the status line")
            self.assertEqual(field(screen[2], 1), "  77")
            self.edit_gold(b, "mine.ini", 88)
            b.keys("2")  # kept: nothing downloaded
            b.wait_for(lambda s: QUESTION[len("rida.ini"):] not in "".join(s), "the question gone")
            b.keys("s")
            b.wait_text("mine.ini" + QUESTION[len("rida.ini"):])
            b.keys("1")
            b.wait_text(SAVED)
            self.assertEqual(b.downloaded("mine.ini"), with_gold(image, 88))
            self.assertEqual(b.run("return window.zerariri.downloads"), ["rida.ini", "mine.ini"])

    def test_opening_a_file_over_unsaved_changes_asks_first(self):
        from selenium.webdriver.support import expected_conditions
        from selenium.webdriver.support.ui import WebDriverWait
        with Browser() as b:
            path = os.path.join(self.work, "other.ini")
            with open(path, "wb") as f:
                f.write(with_gold(self.built_in(b), 11))
            NothingLostInATab.change_gold(b, 99)
            for answer in ("dismiss", "accept"):
                b.choose_file("open-input", path, asked=True)
                question = WebDriverWait(b.driver, DEADLINE).until(expected_conditions.alert_is_present())
                self.assertIn("保存されていない変更", question.text)
                getattr(question, answer)()
                if answer == "dismiss":
                    time.sleep(0.3)
                    self.assertEqual(field(b.screen()[2], 1), "> 99")
            b.wait_for(lambda s: s and s[-1].startswith(f"other.ini {UNCHANGED}") and field(s[2], 1) == "  11",
                       "other.ini opened")

    def test_a_file_dropped_on_the_page_opens(self):
        with Browser() as b:
            image = with_gold(self.built_in(b), 55)
            b.run("""const data = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
                     const transfer = new DataTransfer();
                     transfer.items.add(new File([data], 'dropped.ini'));
                     document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true,
                                                                        cancelable: true}));""",
                  base64.b64encode(image).decode())
            screen = b.wait_for(lambda s: s[24].startswith(f"dropped.ini {UNCHANGED}"), "dropped.ini opened")
            self.assertEqual(field(screen[2], 1), "  55")

    def test_a_file_from_the_picker_is_written_back_or_else_downloaded(self):
        for refuse in (False, True):
            with self.subTest(refused=refuse), Browser() as b:
                image = with_gold(self.built_in(b), 66)
                b.run(PICKER, "picked.ini", base64.b64encode(image).decode(), refuse)
                b.click("open")
                b.wait_for(lambda s: s[24].startswith(f"picked.ini {UNCHANGED}"), "picked.ini opened")
                self.edit_gold(b, "picked.ini", 99)
                b.keys("1")
                b.wait_text(SAVED)
                if refuse:
                    self.assertEqual(b.downloaded("picked.ini"), with_gold(image, 99))
                else:
                    written = wait_until(lambda: b.run("return window.written"), "the write-back")
                    self.assertEqual(base64.b64decode(written), with_gold(image, 99))
                    self.assertEqual(b.run("return window.zerariri.downloads"), ["rida.ini"])


class NothingLostInATab(unittest.TestCase):
    @staticmethod
    def change_gold(b, value):
        from selenium.webdriver.common.keys import Keys
        b.keys(Keys.ARROW_RIGHT, " ")
        b.wait_text(NUMBER_PROMPT)
        b.keys(str(value), Keys.ENTER)
        b.wait_for(lambda s: field(s[2], 1) == f"> {value}", f"{value} as entry 1's gold")

    @staticmethod
    def guarded(b):
        """Whether the page asks before the tab closes: whether it cancels the beforeunload
        event that the browser sends first. (chromedriver answers the browser's own question
        itself, so a test cannot see it.)"""
        return b.run("""const e = new Event('beforeunload', {cancelable: true});
                        window.dispatchEvent(e);
                        return e.defaultPrevented;""")

    @staticmethod
    def reload(b):
        b.driver.refresh()
        b.wait_for(lambda s: len(s) > 20 and "国番号" in s[1] and s[-1].strip(), "the page again")

    def kept(self, b):
        return b.run("return localStorage.getItem('zerariri.unsaved')")

    def test_a_tab_without_changes_closes_without_asking_and_keeps_nothing(self):
        with Browser() as b:
            self.change_gold(b, 42)  # typed back as it was: no change
            self.assertFalse(self.guarded(b))
            self.reload(b)
            self.assertIsNone(self.kept(b))
            self.assertTrue(b.run("return document.getElementById('offer').hidden"))

    def test_unsaved_changes_are_asked_about_kept_and_offered_back(self):
        with Browser() as b:
            self.change_gold(b, 99)
            self.assertTrue(self.guarded(b))
            self.assertIsNotNone(self.kept(b))
            self.reload(b)
            self.assertEqual(field(b.screen()[2], 1), "  42")
            self.assertFalse(b.run("return document.getElementById('offer').hidden"))
            b.click("offer-take")
            screen = b.wait_for(lambda s: field(s[2], 1) == "  99", "the kept table")
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {CHANGED}"), screen[-1])
            self.assertTrue(self.guarded(b))
            b.keys("s")
            b.wait_text(SAVED)
            self.assertEqual(b.downloaded("rida.ini")[GOLD:GOLD + 2], (99).to_bytes(2, "little"))
            self.assertFalse(self.guarded(b))
            wait_until(lambda: self.kept(b) is None, "the kept table gone once saved")

    def test_a_kept_table_can_be_dropped(self):
        with Browser() as b:
            self.change_gold(b, 98)
            self.reload(b)
            b.click("offer-drop")
            self.assertIsNone(self.kept(b))
            self.reload(b)
            self.assertTrue(b.run("return document.getElementById('offer').hidden"))


class TextCommands(unittest.TestCase):
    """The buttons run the text commands on the table as it stands."""

    def linux(self, *args, image):
        """What the Linux build writes for the command on a file holding image."""
        import subprocess
        if not LINUX or not os.access(LINUX, os.X_OK):
            self.skipTest(f"no Linux build at {LINUX!r} to compare with (ZERARIRI_LINUX_BINARY)")
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "rida.ini"), "wb") as f:
                f.write(image)
            return subprocess.run([LINUX, *args, "rida.ini"], cwd=work, capture_output=True, check=True).stdout

    def test_exports_and_the_map_are_what_the_commands_write_for_the_unsaved_table(self):
        with Browser() as b:
            NothingLostInATab.change_gold(b, 99)
            b.keys("s")
            b.wait_text(SAVED)
            saved = b.downloaded("rida.ini")
            b.keys(" ", "98", "\ue007")  # unsaved: the buttons take the table as it stands
            b.wait_for(lambda s: field(s[2], 1) == "> 98", "98 as entry 1's gold")
            image = with_gold(saved, 98)
            for button, name, args in (("export", "rida.csv", ["--export"]),
                                       ("export-excel", "rida-excel.csv", ["--export", "--excel"]),
                                       ("map", "rida.dot", ["--map"])):
                with self.subTest(button=button):
                    b.click(button)
                    page = b.downloaded(name)
                    if name.endswith(".csv"):
                        self.assertIn(b",98,", page)
                    self.assertEqual(page, self.linux(*args, image=image))

    def test_a_csv_import_changes_the_table_with_its_notes_or_is_refused(self):
        with tempfile.TemporaryDirectory() as work, Browser() as b:
            good, bad = os.path.join(work, "good.csv"), os.path.join(work, "bad.csv")
            with open(good, "w", encoding="utf-8") as f:
                f.write("国番号,金,備考\n1,123,メモ\n")
            with open(bad, "w", encoding="utf-8") as f:
                f.write("国番号,金\n1,1000\n")
            b.choose_file("import-input", bad)
            refusal = wait_until(lambda: b.run("return document.getElementById('note').textContent"), "the refusal")
            self.assertIn("bad.csv:2: 金: not from 1 to 999", refusal)
            screen = b.screen()
            self.assertEqual(field(screen[2], 1), "  42")
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            b.choose_file("import-input", good)
            screen = b.wait_for(lambda s: field(s[2], 1) == " 123", "the imported gold")
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {CHANGED}"), screen[-1])
            self.assertIn("good.csv:1: note: 備考: no such column",
                          b.run("return document.getElementById('note').textContent"))
            b.keys("s")
            b.wait_text(SAVED)
            self.assertEqual(b.downloaded("rida.ini")[GOLD:GOLD + 2], (123).to_bytes(2, "little"))


class Leaving(unittest.TestCase):
    def test_esc_with_unsaved_changes_asks_first(self):
        from tmux_session import LEAVE_QUESTION
        with Browser() as b:
            NothingLostInATab.change_gold(b, 99)
            b.keys("\ue00c")
            b.wait_text(LEAVE_QUESTION)
            b.keys("2")
            b.wait_for(lambda s: LEAVE_QUESTION not in "".join(s) and field(s[2], 1) == "> 99", "the table kept")
            self.assertTrue(b.run("return document.getElementById('ended').hidden"))
            b.keys("\ue00c")
            b.wait_text(LEAVE_QUESTION)
            b.keys("1")
            wait_until(lambda: not b.run("return document.getElementById('ended').hidden"), "the end shown")
            self.assertIsNone(b.run("return localStorage.getItem('zerariri.unsaved')"))

    def test_esc_ends_the_session_and_the_page_starts_it_again(self):
        with Browser() as b:
            b.keys("\ue00c")  # Esc
            wait_until(lambda: not b.run("return document.getElementById('ended').hidden"), "the end shown")
            b.click("again")
            b.wait_for(lambda s: s[-1].startswith(f"{BUILT_IN} {UNCHANGED}") and field(s[2], 0).startswith(">"),
                       "a new session")


if __name__ == "__main__":
    unittest.main()
