"""The page as web pages work: a click or a tap on a cell, the wheel, buttons for a player without
a keyboard, the browser's zoom keys left to it, the keys back with the table after every button,
and the line that says what the page is until a file is opened. In headless Chromium, as
test_web.py drives it."""

import os
import shutil
import tempfile
import unittest

import test_web
from test_web import NAME_PROMPT, NUMBER_PROMPT, QUESTION, SAVED, Browser, selected
from tmux_session import BUILT_IN, CHANGED, UNCHANGED, wait_until


def setUpModule():
    test_web.setUpModule()


# Province 3's rice: row 4 of the screen, columns 23 to 26.
RICE_OF_3 = (24, 4)


def cell_point(b, col, row):
    """The middle of a screen cell, in the page's coordinates, from what the page reports of its grid."""
    return b.run("""
        const grid = document.getElementById('rows').getBoundingClientRect();
        const width = document.getElementById('probe').getBoundingClientRect().width / 10;
        const line = document.querySelector('#rows .row').getBoundingClientRect().height;
        return [grid.left + (arguments[0] + 0.5) * width, grid.top + (arguments[1] + 0.5) * line];""", col, row)


def tap(b, col, row):
    x, y = cell_point(b, col, row)
    for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
        b.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


class Pointer(unittest.TestCase):
    def click(self, b, col, row, count=1):
        x, y = cell_point(b, col, row)
        for kind in ("mousePressed", "mouseReleased"):
            b.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                     {"type": kind, "x": x, "y": y, "button": "left", "clickCount": count})

    def test_a_click_selects_province_3s_rice_and_a_second_types_it(self):
        with Browser() as b:
            self.click(b, *RICE_OF_3)
            b.wait_for(lambda s: selected(s, 3, 2), "province 3's rice selected")
            self.assertTrue(b.screen()[-1].startswith(f"{BUILT_IN} {UNCHANGED}"))
            self.click(b, *RICE_OF_3, count=2)
            b.wait_text(NUMBER_PROMPT)
            self.click(b, 60, 10)  # while typing, elsewhere: nothing
            b.keys("7", "\n")
            screen = b.wait_for(lambda s: s[-1].startswith(f"{BUILT_IN} {CHANGED}"), "the value stored")
            self.assertEqual(screen[4].split("|")[3], ">  7")
            self.assertTrue(selected(screen, 3, 2))

    def test_the_wheel_scrolls_the_rows_of_a_low_window(self):
        with Browser(height=400) as b:
            x, y = cell_point(b, 30, 5)
            for _ in range(3):
                b.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                         {"type": "mouseWheel", "x": x, "y": y, "deltaX": 0, "deltaY": 100})
            b.wait_for(lambda s: s[2].startswith("      4|>"), "three rows scrolled, the selection with them")

    def test_the_zoom_keys_and_ctrl_with_the_wheel_are_the_browsers(self):
        with Browser() as b:
            prevented = b.run("""
                const keys = document.getElementById('keys'), seen = {};
                for (const key of ['+', '-', '=', '0', 's']) {
                    const e = new KeyboardEvent('keydown', {key, ctrlKey: true, bubbles: true, cancelable: true});
                    keys.dispatchEvent(e);
                    seen[key] = e.defaultPrevented;
                }
                const wheel = new WheelEvent('wheel', {deltaY: 100, ctrlKey: true, bubbles: true, cancelable: true});
                document.getElementById('rows').dispatchEvent(wheel);
                seen.wheel = wheel.defaultPrevented;
                return seen;""")
            self.assertEqual(prevented, {"+": False, "-": False, "=": False, "0": False, "s": True, "wheel": False})

    def test_after_every_button_an_arrow_moves_the_marker(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            for f, button in enumerate(["export", "export-excel", "map", "open", "undo", "redo"], start=1):
                with self.subTest(button=button):
                    b.click(button)
                    b.wait_for(lambda s: b.run("return document.activeElement.id") == "keys", "the keys with the table")
                    b.keys(Keys.ARROW_RIGHT)
                    b.wait_for(lambda s: selected(s, 1, f), f"field {f} selected")

    def test_buttons_give_a_player_without_a_keyboard_every_key(self):
        with Browser() as b:
            press = b.click
            press("enter")
            b.wait_text("名称 (cancel='/') ->")
            press("escape")
            b.wait_for(lambda s: "名称" not in s[-2], "the line given up")
            press("save")
            b.wait_text(SAVED)
            press("save")
            b.wait_text(QUESTION)
            press("no")
            b.wait_for(lambda s: QUESTION not in "".join(s), "the question gone")
            press("save")
            b.wait_text(QUESTION)
            press("yes")
            b.wait_for(lambda s: len(b.run("return window.zerariri.downloads")) == 2, "the second save")
            press("escape")
            b.wait_for(lambda s: b.run("return !document.getElementById('ended').hidden"), "the session ended")


def emulate(b, width, height, scale=1, phone=False):
    """The page again in a window of that size at that zoom (device pixels per CSS pixel), on a
    phone's touch screen where asked."""
    b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                             {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": phone})
    if phone:
        b.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    b.driver.refresh()
    b.open()


def scrollbars(b):
    return b.run("""const d = document.documentElement;
                    return [d.scrollWidth > d.clientWidth, d.scrollHeight > d.clientHeight];""")


class AnySize(unittest.TestCase):
    def test_a_tap_selects_and_a_second_types_on_a_phone_upright_and_on_its_side(self):
        for width, height in ((390, 844), (844, 390)):
            with self.subTest(width=width, height=height), Browser() as b:
                emulate(b, width, height, 3, phone=True)
                screen = b.wait_for(lambda s: len(s) >= 20, "every entry's row")
                self.assertEqual([line.split("|")[0].strip() for line in screen[2:18]], [str(n) for n in range(1, 17)])
                tap(b, *RICE_OF_3)
                b.wait_for(lambda s: selected(s, 3, 2), "province 3's rice selected by a tap")
                tap(b, *RICE_OF_3)
                b.wait_text(NUMBER_PROMPT)

    def test_twice_the_zoom_of_1280_by_800_shows_the_table_without_scrollbars(self):
        with Browser() as b:
            emulate(b, 640, 400, 2)
            screen = b.screen()
            self.assertIn("国番号", screen[1])
            self.assertTrue(screen[-1].startswith(f"{BUILT_IN} {UNCHANGED}"), screen[-1])
            self.assertEqual(b.bar_columns([2])[0][-1], 75)
            self.assertEqual(scrollbars(b), [False, False])

    def test_no_scrollbar_where_the_table_fits(self):
        for height in (700, 430, 400):
            with self.subTest(height=height), Browser(height=height) as b:
                self.assertEqual(scrollbars(b), [False, False])


class InputMethod(unittest.TestCase):
    def test_what_is_composed_shows_underlined_at_the_prompts_caret(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            b.keys(Keys.END, Keys.LEFT, Keys.LEFT, Keys.LEFT, " ")
            b.wait_text(NAME_PROMPT)
            b.driver.execute_cdp_cmd("Input.imeSetComposition", {"text": "ほうじょう", "selectionStart": 5, "selectionEnd": 5})
            shown = b.run("""
                const keys = document.getElementById('keys'), caret = document.getElementById('caret');
                const box = keys.getBoundingClientRect(), at = caret.getBoundingClientRect(), style = getComputedStyle(keys);
                const line = document.querySelector('#rows .row').getBoundingClientRect().height;
                return {value: keys.value, opacity: style.opacity, underline: style.textDecorationLine,
                        left: Math.round(box.left - at.left), below: Math.round((at.bottom - box.top) / line * 10) / 10,
                        cells: Math.round(box.width / (document.getElementById('probe').getBoundingClientRect().width / 10))};""")
            self.assertEqual(shown, {"value": "ほうじょう", "opacity": "1", "underline": "underline", "left": 0,
                                     "below": 1.0, "cells": 10})
            b.driver.execute_cdp_cmd("Input.insertText", {"text": "北条"})
            b.wait_text(NAME_PROMPT + "北条")
            self.assertEqual(b.run("return document.getElementById('keys').className"), "")


def ax_nodes(b, *roles):
    """The accessibility tree's nodes of those roles, as (role, name, properties)."""
    found = []
    for n in b.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]:
        role = n.get("role", {}).get("value")
        if role in roles:
            props = {p["name"]: p["value"].get("value") for p in n.get("properties", [])}
            found.append((role, n.get("name", {}).get("value", "").strip(" \u3000"), props))
    return found


class ScreenReaders(unittest.TestCase):
    def test_a_grid_of_whole_names_its_headings_the_selected_cell_and_the_status_spoken(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            self.assertEqual(len(ax_nodes(b, "grid")), 1)
            self.assertGreaterEqual(len(ax_nodes(b, "row")), 18)
            headings = [name for _, name, _ in ax_nodes(b, "columnheader")]
            self.assertEqual(headings[:3], ["国番号", "国名", "金"])
            cells = [name for _, name, _ in ax_nodes(b, "gridcell")]
            for name in ("> 奥羽", "岩城", "甲斐信濃", "伊達 政宗", "佐々木 義賢"):
                self.assertIn(name, cells)
            self.assertFalse({"奥", "羽", "伊", "達"} & set(cells), "a name split into characters")
            self.assertEqual([name for _, name, p in ax_nodes(b, "gridcell") if p.get("selected")], ["> 奥羽"])
            b.keys(Keys.ARROW_DOWN, Keys.ARROW_RIGHT)
            b.wait_for(lambda s: selected(s, 2, 1), "province 2's gold selected")
            self.assertEqual([name for _, name, p in ax_nodes(b, "gridcell") if p.get("selected")], ["> 32"])
            spoken = lambda: b.run("const s = document.getElementById('spoken');"
                                   "return s.getAttribute('aria-live') + ' ' + s.textContent")
            self.assertTrue(spoken().startswith(f"polite {BUILT_IN} {UNCHANGED}"), spoken())
            b.keys("s")
            b.wait_text(SAVED)
            wait_until(lambda: SAVED in spoken(), "the message spoken", spoken)

    def test_a_row_copies_as_one_line(self):
        with Browser() as b:
            copied = b.run("""const range = document.createRange();
                              range.selectNodeContents(document.querySelectorAll('#rows .row')[2]);
                              getSelection().removeAllRanges();
                              getSelection().addRange(range);
                              return getSelection().toString();""")
            self.assertEqual(copied, "      1|>    奥羽|  42|  52|  36|  42|  48|  62|  40|   伊達 政宗|  67|  76|  60")

    def test_high_contrast_keeps_the_typed_and_the_changed_cells_apart(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                     {"features": [{"name": "forced-colors", "value": "active"}]})
            look = lambda row, col: b.run("""
                const row = document.querySelectorAll('#rows .row')[arguments[0]];
                const x = row.getBoundingClientRect().left +
                          (arguments[1] + 0.5) * document.getElementById('probe').getBoundingClientRect().width / 10;
                for (const box of row.querySelectorAll('span')) {
                    const at = box.getBoundingClientRect();
                    if (box.children.length === 0 && at.left <= x && x < at.right) {
                        const style = getComputedStyle(box);
                        return [style.backgroundColor, style.color, style.textDecorationLine];
                    }
                }""", row, col)
            plain = look(3, 19)
            b.keys(Keys.ARROW_RIGHT, " ")
            b.wait_text(NUMBER_PROMPT)
            typed = look(2, 19)
            self.assertNotEqual(typed[:2], plain[:2], "the typed cell as plain as the others")
            b.keys("99", Keys.ENTER)
            b.wait_for(lambda s: s[-1].startswith(f"{BUILT_IN} {CHANGED}"), "the value stored")
            b.keys(Keys.ARROW_DOWN)
            b.wait_for(lambda s: selected(s, 2, 1), "the marker moved on")
            self.assertEqual(look(2, 20)[2], "underline", "the changed value not marked")
            self.assertEqual(look(3, 20)[2], "none")


class Downloads(unittest.TestCase):
    def test_two_saves_are_two_files_with_the_browsers_own_download_settings(self):
        from selenium.webdriver.common.keys import Keys
        with Browser() as b:
            b.keys("s")
            b.wait_text(SAVED)
            first = b.downloaded("rida.ini")
            b.keys(Keys.ARROW_RIGHT, " ")
            b.wait_text(NUMBER_PROMPT)
            b.keys("99", Keys.ENTER, "s")
            b.wait_text(QUESTION)
            b.keys("1")
            second = b.downloaded("rida.ini", 2)
            self.assertEqual(len(first), len(second))
            self.assertNotEqual(first, second)
            self.assertEqual(b.downloaded("rida.ini"), first, "the first download replaced")


class FirstSight(unittest.TestCase):
    def test_a_line_says_what_the_page_is_until_a_file_is_opened(self):
        work = tempfile.mkdtemp(prefix="zerariri-e2e-web-intro-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        path = os.path.join(work, "rida.ini")
        with Browser() as b:
            intro = b.driver.find_element("id", "intro")
            self.assertTrue(intro.is_displayed())
            self.assertIn("rida.ini", intro.text)
            self.assertIn("開く…", intro.text)
            image = test_web.Files.built_in(b)
            with open(path, "wb") as f:
                f.write(image)
            b.choose_file("open-input", path)
            b.wait_for(lambda s: s[-1].startswith(f"rida.ini {UNCHANGED}"), "rida.ini opened")
            self.assertFalse(intro.is_displayed())


if __name__ == "__main__":
    unittest.main()
