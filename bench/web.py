#!/usr/bin/python3
"""Prints medians for the web page beside the terminal editor, measured in the same interleaved
rounds: the page's size, its first frame after navigation in headless Chromium, on a cold start
(a new browser and profile) and warm (the page loaded again in the same browser), and a key's and
a click's time from its event to the page's cells; and the terminal editor's first frame on a pseudo-terminal.

    web.py PAGE EDITOR [--runs N]      (run by Debian's python, which has selenium)
"""

import argparse
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from bench import Program, first_frame, reference_frame  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

KEYS = 200  # keys of each round, Down and Up in turn

# In the page: each key dispatched as the keyboard's keydown, timed until the
# editor has shown its answer in the cells; the next key only after that.
KEY_TIMES = """
const done = arguments[arguments.length - 1], count = arguments[0];
const keys = document.getElementById('keys'), times = [];
function press(i) {
    if (i === count) return done(times);
    const before = window.zerariri.frames;
    const sent = performance.now();
    keys.dispatchEvent(new KeyboardEvent('keydown', {key: i % 2 ? 'ArrowUp' : 'ArrowDown', bubbles: true,
                                                     cancelable: true}));
    (function wait() {
        if (window.zerariri.frames > before) {
            times.push(window.zerariri.lastFrame - sent);
            setTimeout(() => press(i + 1), 0);
        } else {
            setTimeout(wait, 0);
        }
    })();
}
press(0);
"""


# The same for a click: a press of the mouse's button on one cell and then
# another (province 3's rice, province 2's gold), each timed until the marker
# has moved; its release, which changes nothing, is let through untimed. A
# page without the pointer gives no figure.
CLICK_TIMES = """
const done = arguments[arguments.length - 1], count = arguments[0];
const rows = document.getElementById('rows'), times = [];
if (typeof KEY_POINTER === 'undefined') return done(null);
const width = document.getElementById('probe').getBoundingClientRect().width / 10;
const line = rows.firstElementChild.getBoundingClientRect().height, grid = rows.getBoundingClientRect();
const at = (col, row) => ({clientX: grid.left + (col + 0.5) * width, clientY: grid.top + (row + 0.5) * line});
function send(type, i, then) {
    const before = window.zerariri.frames, sent = performance.now();
    rows.dispatchEvent(new PointerEvent(type, {...(i % 2 ? at(19, 3) : at(24, 4)), pointerType: 'mouse',
                                               isPrimary: true, button: 0, bubbles: true, cancelable: true}));
    (function wait() {
        if (window.zerariri.frames > before) then(window.zerariri.lastFrame - sent);
        else setTimeout(wait, 0);
    })();
}
function click(i) {
    if (i === count) return done(times);
    send('pointerdown', i, ms => {
        times.push(ms);
        send('pointerup', i, () => setTimeout(() => click(i + 1), 0));
    });
}
click(0);
"""


def browser(profile, language):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1000,700",
                f"--user-data-dir={profile}", f"--lang={language}"):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {"intl.accept_languages": language})
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                            options=options)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page")
    parser.add_argument("editor")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--english", action="store_true", help="the page and the editor in English")
    args = parser.parse_args()
    page, editor = os.path.abspath(args.page), os.path.abspath(args.editor)
    url = "file://" + page

    work = tempfile.mkdtemp(prefix="zerariri-bench-web-")
    env = {"TERM": "xterm-256color", "LANG": "en_US.UTF-8" if args.english else "C.UTF-8", "PATH": "/usr/bin:/bin",
           "HOME": work}
    fig = {"native": [], "cold": [], "warm": [], "key": [], "click": []}
    try:
        reference, _ = reference_frame([editor], work, env)
        for n in range(args.runs):
            p = Program([editor], 80, 25, work, env)
            ms, _ = first_frame(p, reference)
            p.leave()
            fig["native"].append(ms * 1000)

            profile = os.path.join(work, f"profile-{n}")
            driver = browser(profile, "en-US" if args.english else "ja")
            try:
                driver.get(url)
                fig["cold"].append(wait_value(driver, "return window.zerariri.firstFrame"))
                driver.refresh()
                fig["warm"].append(wait_value(driver, "return window.zerariri.firstFrame"))
                fig["key"].extend(driver.execute_async_script(KEY_TIMES, KEYS))
                fig["click"].extend(driver.execute_async_script(CLICK_TIMES, KEYS) or [])
            finally:
                driver.quit()
                shutil.rmtree(profile, ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    with open(page, "rb") as f:
        data = f.read()
    print(f"zerariri.html: {len(data) / 1024:.0f} KiB ({len(gzip.compress(data, 9)) / 1024:.0f} KiB gzipped)")
    print(f"medians of {args.runs} interleaved rounds ({KEYS} keys a round):")
    rows = [("page's first frame after navigation, cold (ms)", fig["cold"]),
            ("page's first frame after navigation, warm (ms)", fig["warm"]),
            ("key to the page's cells (ms)", fig["key"]),
            ("click to the page's cells (ms)", fig["click"]),
            ("terminal editor's first frame on a pseudo-terminal (ms)", fig["native"])]
    for what, values in rows:
        if not values:
            print(f"  {what:58}        —   (the page has no pointer)")
            continue
        print(f"  {what:58} {statistics.median(values):8.2f}   (min {min(values):.2f}, max {max(values):.2f})")


def wait_value(driver, script, seconds=20.0):
    """The first true value the script gives, polled."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.01)
    raise AssertionError(f"nothing from {script!r} within {seconds} s")


if __name__ == "__main__":
    main()
