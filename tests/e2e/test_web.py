"""zerariri.html in headless Chromium, driven through selenium from file:// as a player's keys
reach it.

ZERARIRI_PAGE names the page; ZERARIRI_LINUX, where set, the Linux build, which must write the
same file for the same keys. Skipped with the reason where chromium, chromedriver or selenium
is missing.
"""

import base64
import os
import shutil
import signal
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
    """One headless Chromium with a download folder of its own, on the page; on a profile of its
    own, or on the one given, which outlives it; prefs are the profile's preferences."""

    def __init__(self, width=1000, height=700, profile=None, prefs=None, language="ja"):
        """language: the browser's, which the page follows until its own switch is set."""
        from selenium.webdriver.chrome.service import Service
        self.downloads = tempfile.mkdtemp(prefix="zerariri-e2e-web-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                    f"--window-size={width},{height}", f"--user-data-dir={profile or self.downloads + '/profile'}",
                    f"--lang={language}"):
            options.add_argument(arg)
        # Downloads as the browser's own settings place them, not as DevTools would force them
        # (which drops a second download of the same name): into the folder, without asking.
        downloads = {"download.default_directory": self.downloads, "download.prompt_for_download": False}
        options.add_experimental_option("prefs", {"intl.accept_languages": language, **downloads, **(prefs or {})})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            self.open()
        except BaseException:
            self.close()
            raise

    def open(self):
        self.driver.get("file://" + PAGE)
        self.wait_for(lambda s: len(s) > 2 and s[1].count("|") > 10 and s[-1].strip() or
                      any(TOO_SMALL in line or "Screen too small" in line for line in s), "the first frame")

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)

    def kill(self):
        """The browser killed as a crash ends it, without a word to the page, then its driver."""
        children = {}
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rpartition(")")[2].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
        doomed, parents = [], [self.driver.service.process.pid]
        while parents:
            for child in children.get(parents.pop(), []):
                doomed.append(child)
                parents.append(child)
        for pid in doomed:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        try:
            self.driver.quit()
        except Exception:  # the driver finds its browser gone
            pass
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
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            self.assertTrue(selected(screen, 1, 0))
            # Drawn, the bars stand in the columns of the terminal's, after kanji as after digits.
            self.assertEqual(b.bar_columns(range(1, 18)), [SEPARATORS] * 17)

    def test_a_narrow_window_scrolls_sideways_and_one_too_low_shows_the_notice(self):
        with Browser(width=420) as b:
            screen = b.screen()
            self.assertEqual(misaligned(screen[2:18]), [])
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            self.assertGreater(b.run("return document.documentElement.scrollWidth"),
                               b.run("return document.documentElement.clientWidth"))
        for low_at_start in (False, True):
            with self.subTest(low_at_start=low_at_start), Browser(height=150 if low_at_start else 700) as b:
                if not low_at_start:
                    b.driver.set_window_size(1000, 150)
                b.wait_text(TOO_SMALL)
                b.keys("s")  # held back while the notice stands
                b.driver.set_window_size(1000, 700)
                screen = b.wait_for(lambda s: len(s) > 1 and "国番号" in s[1], "the table again")
                self.assertEqual(misaligned(screen[2:18]), [])
                self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
                time.sleep(0.3)
                self.assertNotIn(SAVED, "".join(b.screen()))
                self.assertEqual(b.run("return window.zerariri.downloads"), [])

    def test_a_low_window_shows_fewer_rows_that_scroll(self):
        from selenium.webdriver.common.keys import Keys
        with Browser(height=400) as b:
            screen = b.screen()
            self.assertLess(len(screen), 25)
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            # A page is the rows in view but one: those between the header and the prompt row.
            page = len(screen) - 5
            b.keys(*[Keys.PAGE_DOWN] * -(-15 // page))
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
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {CHANGED}"), screen[-1])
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
            ("F2", Keys.F2, False, lambda s: s[-2].startswith(NUMBER_PROMPT + " ")),
            ("F3", Keys.F3, False, lambda s: s[-2].startswith(NUMBER_PROMPT + "42 ")),
            ("Backspace", Keys.BACKSPACE, False, lambda s: s[-2].startswith(NUMBER_PROMPT + "4 ")),
            ("Left and Delete", Keys.LEFT + Keys.DELETE, False, lambda s: s[-2].startswith(NUMBER_PROMPT + " ")),
            ("typed", "123", False, lambda s: s[-2].startswith(NUMBER_PROMPT + "123 ")),
            ("Ctrl-U", "u", True, lambda s: s[-2].startswith(NUMBER_PROMPT + " ")),
            ("/ cancels", "/" + Keys.ENTER, False, lambda s: field(s[2], 1) == "> 42" and "cancel" not in s[-2]),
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
                    b.wait_for(lambda s: "cancel='/'" in s[-2], "the prompt")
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
                    s.wait_for(lambda sc: "cancel='/'" in sc[-2], "the prompt")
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
# on the file given, whose writes reach window.written once the writable's close resolves, as a
# browser's swap file reaches the file. fault is [step, error]: that step ('open', 'write' or
# 'close') rejects with a DOMException of that name; ['hold', null] keeps the close waiting for
# window.release(), as the browser's question before a write does.
PICKER = """
const [name, data, fault] = arguments;
const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
window.written = null;
const fail = step => {
    if (fault && fault[0] === step) throw new DOMException('raw words of the browser', fault[1]);
};
const handle = {
    kind: 'file', name,
    getFile: async () => new File([bytes], name),
    createWritable: async () => {
        fail('open');
        let swap = null;
        return {
            write: async b => {
                fail('write');
                swap = btoa(String.fromCharCode(...new Uint8Array(b)));
            },
            close: async () => {
                if (fault && fault[0] === 'hold') await new Promise(resolve => { window.release = resolve; });
                fail('close');
                window.written = swap;
            },
        };
    },
};
window.showOpenFilePicker = async () => [handle];
"""


def kept_tables(b):
    """The tables the page keeps, as IndexedDB holds them (opened without making the database)."""
    return b.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const asking = indexedDB.open('zerariri');
        asking.onupgradeneeded = () => asking.transaction.abort();
        asking.onerror = () => done([]);
        asking.onsuccess = () => {
            const db = asking.result;
            if (!db.objectStoreNames.contains('unsaved')) return done([]);
            const all = db.transaction('unsaved').objectStore('unsaved').getAll();
            all.onsuccess = () => { db.close(); done(all.result); };
        };""")


def kept_golds(b):
    """The first province's gold in each kept table, sorted."""
    return sorted(int.from_bytes(base64.b64decode(t["image"])[GOLD:GOLD + 2], "little") for t in kept_tables(b))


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
            screen = b.wait_for(lambda s: s[-1].startswith(f"dropped.ini {UNCHANGED}"), "dropped.ini opened")
            self.assertEqual(field(screen[2], 1), "  55")

    def test_a_file_from_the_picker_is_saved_only_once_written_else_offered_as_a_download(self):
        cases = [  # (what, the fault, what the status line then says after the name)
            ("written", None, UNCHANGED),
            ("the browser's question answered late", ["hold", None], UNCHANGED),
            ("the browser's question cancelled", ["open", "NotAllowedError"], f"{CHANGED} 保存失敗:書込権限なし"),
            ("the write refused", ["write", "QuotaExceededError"], f"{CHANGED} 保存失敗:ディスク満杯"),
            ("the close aborted", ["close", "AbortError"], f"{CHANGED} 保存失敗:書込権限なし"),
        ]
        note = "return document.getElementById('note').textContent"
        for what, fault, status in cases:
            with self.subTest(what), Browser() as b:
                image = with_gold(self.built_in(b), 66)
                b.run(PICKER, "picked.ini", base64.b64encode(image).decode(), fault)
                b.click("open")
                b.wait_for(lambda s: s[-1].startswith(f"picked.ini {UNCHANGED}"), "picked.ini opened")
                self.edit_gold(b, "picked.ini", 99)
                b.keys("1")
                if fault and fault[0] == "hold":  # nothing counts as saved until the file is written
                    wait_until(lambda: b.run("return typeof window.release === 'function'"), "the write's close")
                    time.sleep(0.3)
                    screen = b.screen()
                    self.assertTrue(screen[-1].startswith(f"picked.ini {CHANGED}"), screen[-1])
                    self.assertNotIn(SAVED, "".join(screen))
                    self.assertTrue(NothingLostInATab.guarded(b))
                    self.assertEqual(kept_golds(b), [99])
                    b.run("window.release()")
                if status == UNCHANGED:
                    b.wait_text(SAVED)
                b.wait_for(lambda s: s[-1].startswith(f"picked.ini {status} "), status)
                if status == UNCHANGED:
                    self.assertEqual(base64.b64decode(b.run("return window.written")), with_gold(image, 99))
                    self.assertFalse(NothingLostInATab.guarded(b))
                    wait_until(lambda: kept_tables(b) == [], "the kept table dropped once written")
                    self.assertEqual(b.run("return window.zerariri.downloads"), ["rida.ini"])
                    continue
                # Refused: nothing written, still unsaved and kept, why in the page's words, and
                # the next save downloads.
                self.assertIsNone(b.run("return window.written"))
                said = b.run(note)
                self.assertIn("picked.ini に書き込めませんでした", said)
                self.assertIn("ダウンロードします", said)
                self.assertNotIn("raw words", said)
                self.assertTrue(NothingLostInATab.guarded(b))
                self.assertEqual(kept_golds(b), [99])
                self.assertEqual(b.run("return window.zerariri.downloads"), ["rida.ini"])
                b.keys("s")
                b.wait_text("picked.ini" + QUESTION[len("rida.ini"):])
                b.keys("1")
                b.wait_for(lambda s: s[-1].startswith(f"picked.ini {UNCHANGED} "), "saved by the download")
                self.assertEqual(b.downloaded("picked.ini"), with_gold(image, 99))
                self.assertFalse(NothingLostInATab.guarded(b))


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

    @staticmethod
    def offered(b):
        """Whether the page offers a kept table back, once it has looked at what tabs left."""
        wait_until(lambda: b.run("return window.zerariri.leftBehind === 'done' || "
                                 "!document.getElementById('offer').hidden"), "the look at the kept tables")
        return not b.run("return document.getElementById('offer').hidden")

    @staticmethod
    def answer(b, how):
        """The page's question answered: 'accept' or 'dismiss'."""
        from selenium.webdriver.support import expected_conditions
        from selenium.webdriver.support.ui import WebDriverWait
        question = WebDriverWait(b.driver, DEADLINE).until(expected_conditions.alert_is_present())
        text = question.text
        getattr(question, how)()
        return text

    def test_a_tab_without_changes_closes_without_asking_and_keeps_nothing(self):
        with Browser() as b:
            self.change_gold(b, 42)  # typed back as it was: no change
            self.assertFalse(self.guarded(b))
            self.reload(b)
            self.assertFalse(self.offered(b))
            self.assertEqual(kept_tables(b), [])

    def test_unsaved_changes_are_asked_about_kept_and_offered_back(self):
        with Browser() as b:
            self.change_gold(b, 99)
            self.assertTrue(self.guarded(b))
            wait_until(lambda: kept_golds(b) == [99], "the change kept")
            self.reload(b)
            self.assertEqual(field(b.screen()[2], 1), "  42")
            self.assertTrue(self.offered(b))
            # What the tab edits while the offer shows is kept too, and 戻す asks before replacing it.
            self.change_gold(b, 55)
            wait_until(lambda: kept_golds(b) == [55, 99], "the edit beside the offer kept")
            for how in ("dismiss", "accept"):
                b.click("offer-take")
                self.assertIn("保存されていない変更を捨てて", self.answer(b, how))
                if how == "dismiss":
                    time.sleep(0.3)
                    self.assertEqual(field(b.screen()[2], 1), "> 55")
                    self.assertTrue(self.offered(b))
            screen = b.wait_for(lambda s: field(s[2], 1) == "  99", "the kept table")
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {CHANGED}"), screen[-1])
            self.assertTrue(self.guarded(b))
            wait_until(lambda: kept_golds(b) == [99], "one kept table, the one taken")
            b.keys("s")
            b.wait_text(SAVED)
            self.assertEqual(b.downloaded("rida.ini")[GOLD:GOLD + 2], (99).to_bytes(2, "little"))
            self.assertFalse(self.guarded(b))
            wait_until(lambda: kept_tables(b) == [], "the kept table gone once saved")

    def test_a_kept_table_can_be_dropped(self):
        with Browser() as b:
            self.change_gold(b, 98)
            self.reload(b)
            self.assertTrue(self.offered(b))
            b.click("offer-drop")
            wait_until(lambda: kept_tables(b) == [], "the kept table dropped")
            self.reload(b)
            self.assertFalse(self.offered(b))

    def test_a_browser_killed_half_a_second_after_an_edit_offers_it_back(self):
        profile = tempfile.mkdtemp(prefix="zerariri-e2e-web-profile-")
        self.addCleanup(shutil.rmtree, profile, True)
        b = Browser(profile=profile)
        try:
            self.change_gold(b, 97)
            time.sleep(0.5)
        finally:
            b.kill()
        with Browser(profile=profile) as b:
            self.assertTrue(self.offered(b))
            b.click("offer-take")
            screen = b.wait_for(lambda s: field(s[2], 1) == "  97", "the table kept before the crash")
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {CHANGED}"), screen[-1])

    def test_each_tab_keeps_its_own_table_and_offers_none_another_tab_edits(self):
        with Browser() as b:
            first = b.driver.current_window_handle
            self.change_gold(b, 99)
            b.driver.switch_to.new_window("tab")
            b.open()
            self.assertFalse(self.offered(b))  # the first tab's table is live
            second = b.driver.current_window_handle
            self.change_gold(b, 77)
            b.driver.switch_to.window(first)
            b.keys("\ue012")  # Left, to the first cell again
            self.change_gold(b, 98)  # the first tab's edits are still its own, and kept
            wait_until(lambda: kept_golds(b) == [77, 98], "both tabs' tables kept")
            b.driver.close()
            b.driver.switch_to.window(second)
            self.reload(b)  # both tables now left behind: offered the newest first
            for gold in (98, 77):
                self.assertTrue(self.offered(b))
                b.click("offer-take")
                if gold == 77:  # over the first one taken, unsaved
                    self.answer(b, "accept")
                b.wait_for(lambda s: field(s[2], 1) == f"  {gold}", f"the kept table with {gold}")
            wait_until(lambda: kept_golds(b) == [77], "only the table taken last kept")
            self.assertFalse(self.offered(b))

    def test_broken_kept_tables_are_dropped_with_one_line_and_a_sound_one_offered(self):
        good = base64.b64encode(bytes(IMAGE_SIZE)).decode()
        broken = [  # (id, fields)
            ("empty", {"name": "rida.ini", "image": "", "origin": None}),
            ("short", {"name": "rida.ini", "image": base64.b64encode(bytes(10)).decode(), "origin": None}),
            ("one over", {"name": "rida.ini", "image": base64.b64encode(bytes(IMAGE_SIZE + 1)).decode()}),
            ("huge", {"name": "rida.ini", "image": base64.b64encode(bytes(100000)).decode()}),
            ("bad base64", {"name": "rida.ini", "image": "!!" + good[2:]}),
            ("folder in name", {"name": "a/b.ini", "image": good}),
            ("empty name", {"name": "", "image": good}),
            ("number name", {"name": 7, "image": good}),
            ("short origin", {"name": "rida.ini", "image": good, "origin": base64.b64encode(bytes(10)).decode()}),
        ]
        with Browser() as b:
            self.assertFalse(self.offered(b))  # and the page's storage made
            image = Files.built_in(b)
            b.driver.execute_async_script("""
                const [entries, done] = arguments;
                const asking = indexedDB.open('zerariri');
                asking.onsuccess = () => {
                    const t = asking.result.transaction('unsaved', 'readwrite');
                    for (const [id, fields] of entries) t.objectStore('unsaved').put({...fields, id, time: 1});
                    t.oncomplete = () => done();
                };""", broken)
            # An earlier page's table, in localStorage, is taken as sound.
            legacy = {"name": "rida.ini", "origin": None, "image": base64.b64encode(with_gold(image, 66)).decode(),
                      "time": 2}
            b.run("localStorage.setItem('zerariri.unsaved', JSON.stringify(arguments[0]))", legacy)
            self.reload(b)
            self.assertTrue(self.offered(b))
            said = b.run("return document.getElementById('note').textContent")
            self.assertEqual(said, f"前回保存されなかった表{len(broken)}件は壊れているので捨てました。")
            self.assertEqual(kept_golds(b), [66])
            self.assertIsNone(b.run("return localStorage.getItem('zerariri.unsaved')"))
            screen = b.screen()
            self.assertEqual(field(screen[2], 1), "  42")
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            b.click("offer-take")
            b.wait_for(lambda s: field(s[2], 1) == "  66", "the sound table")

    def test_with_storage_blocked_the_page_says_once_that_nothing_is_kept(self):
        blocked = {"profile.default_content_setting_values.cookies": 2}
        with Browser(prefs=blocked) as b:
            note = "return document.getElementById('note').textContent"
            said = wait_until(lambda: b.run(note), "the page's word")
            self.assertIn("保存しておけない", said)
            b.run("document.getElementById('note').textContent = ''")
            self.change_gold(b, 99)
            self.assertTrue(self.guarded(b))  # the tab's guard still asks
            time.sleep(0.3)
            self.assertEqual(b.run(note), "")  # said once, not at every change
            b.keys("s")
            b.wait_text(SAVED)
            self.assertFalse(self.guarded(b))


class Languages(unittest.TestCase):
    ENGLISH_HEADER = "    No.|Province |Gold|Rice|Town|Koku|Loyl|Trps|Trng|   Daimyo   |Pol.|War |Chr."

    def labels(self, b):
        return b.run("return ['open', 'export', 'again'].map(id => document.getElementById(id).textContent)"
                     ".concat([document.documentElement.lang])")

    def test_the_browsers_english_and_the_switch_that_is_remembered(self):
        from selenium.webdriver.common.keys import Keys
        with Browser(language="en-US") as b:
            screen = b.screen()
            self.assertIn("<<< vudaz Data Utility Ver.1.00 >>>", screen[0])
            self.assertEqual(screen[1], self.ENGLISH_HEADER)
            self.assertEqual(b.bar_columns(range(1, 18)), [SEPARATORS] * 17)
            self.assertTrue(screen[-1].startswith("Built-in Unchanged"), screen[-1])
            self.assertEqual(self.labels(b), ["Open…", "Export CSV", "Start again", "en"])
            b.keys(Keys.RIGHT, " ")
            b.wait_text("Value (cancel='/') ->")
            b.keys("1000", Keys.ENTER)
            b.wait_text("1 奥羽 Gold 1000: 1 to 999")
            b.keys(Keys.ESCAPE, Keys.ESCAPE)
            b.wait_for(lambda sc: "Value (cancel" not in sc[-2], "the prompt gone")
            # The switch: the editor and the page in Japanese at once, and again after a reload.
            b.run("const s = document.getElementById('language'); s.value = 'ja';"
                  "s.dispatchEvent(new Event('change'))")
            screen = b.wait_for(lambda sc: "国番号" in sc[1], "the Japanese header")
            self.assertIn("<<< vudaz　データユーティリティ Ver.1.00 >>>", screen[0])
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            self.assertEqual(self.labels(b), ["開く…", "CSV書き出し", "もう一度始める", "ja"])
            b.driver.refresh()
            b.wait_for(lambda sc: len(sc) > 20 and "国番号" in sc[1], "the page again in Japanese")
            self.assertEqual(b.run("return document.getElementById('language').value"), "ja")

    def test_a_language_the_program_lacks_gives_english(self):
        with Browser(language="fr-FR") as b:
            self.assertEqual(b.screen()[1], self.ENGLISH_HEADER)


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
            wait_until(lambda: kept_tables(b) == [], "the kept table dropped")

    def test_esc_ends_the_session_and_the_page_starts_it_again(self):
        with Browser() as b:
            b.keys("\ue00c")  # Esc
            wait_until(lambda: not b.run("return document.getElementById('ended').hidden"), "the end shown")
            b.click("again")
            b.wait_for(lambda s: s[-1].startswith(f"{BUILT_IN} {UNCHANGED}") and field(s[2], 0).startswith(">"),
                       "a new session")


if __name__ == "__main__":
    unittest.main()
