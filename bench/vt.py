"""A small model of an xterm screen: enough of the control sequences that ncurses sends for
xterm-256color to know what the user would see. Text only; colours and attributes are dropped."""

import codecs
import re
import unicodedata

CSI_RE = re.compile(rb"\[([0-?]*)([ -/]*)([@-~])")
WIDE = 2


def width(ch):
    return WIDE if unicodedata.east_asian_width(ch) in "WF" else 1


class Screen:
    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.pending = b""
        self.reset()

    def reset(self):
        # A cell holds a character, or "" for the right half of a wide one.
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.x = self.y = 0
        self.top, self.bottom = 0, self.rows - 1
        self.wrap_next = False
        self.insert = False
        self.cursor_shown = True
        self.app_cursor = False  # the arrows come as ESC O x rather than ESC [ x
        self.saved = (0, 0)
        self.last = " "

    def text(self, row):
        return "".join(self.cells[row])

    def lines(self):
        return [self.text(r) for r in range(self.rows)]

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i = 0
        while i < len(data):
            if data[i] == 0x1B:
                used = self._escape(data, i + 1)
                if used is None:  # cut off: wait for the rest
                    self.pending = data[i:]
                    return
                i = used
                continue
            j = i
            while j < len(data) and data[j] != 0x1B:
                j += 1
            for ch in self.decoder.decode(data[i:j]):
                self._char(ch)
            i = j

    # Escape sequences; returns the index after the sequence, or None when it is incomplete.
    def _escape(self, data, i):
        if i >= len(data):
            return None
        c = data[i:i + 1]
        if c == b"[":
            m = CSI_RE.match(data, i)
            if m is None:
                return None if re.fullmatch(rb"\[[0-?]*[ -/]*", data[i:]) else i + 1
            self._csi(m.group(1).decode(), m.group(2).decode(), m.group(3).decode())
            return m.end()
        if c == b"]":  # operating system command, up to BEL or ESC \
            for end, size in ((data.find(b"\a", i), 1), (data.find(b"\x1b\\", i), 2)):
                if end >= 0:
                    return end + size
            return None
        if c in (b"(", b")", b"*", b"+", b"#", b" "):
            return i + 2 if i + 1 < len(data) else None
        if c == b"7":
            self.saved = (self.x, self.y)
        elif c == b"8":
            self.x, self.y = self.saved
        elif c == b"M":
            self._reverse_index()
        elif c == b"D":
            self._index()
        elif c == b"E":
            self.x = 0
            self._index()
        elif c == b"c":
            self.reset()
        return i + 1  # ESC = and ESC > (keypad modes) and the rest change nothing on screen

    def _csi(self, params, inter, final):
        private = params[:1] in ("?", ">", "<", "=")
        values = [int(p) if p.isdigit() else 0 for p in params.lstrip("?><=").split(";")]
        n = max(values[0], 1)
        if inter or (private and final not in "hl"):
            return
        self.wrap_next = False
        if final in "Hf":
            self.y = self._row(max(values[0], 1) - 1)
            self.x = self._col(max(values[1] if len(values) > 1 else 1, 1) - 1)
        elif final == "A":
            self.y = max(self.y - n, self.top if self.y >= self.top else 0)
        elif final == "B":
            self.y = min(self.y + n, self.bottom if self.y <= self.bottom else self.rows - 1)
        elif final == "C":
            self.x = self._col(self.x + n)
        elif final == "D":
            self.x = self._col(self.x - n)
        elif final == "G":
            self.x = self._col(n - 1)
        elif final == "d":
            self.y = self._row(n - 1)
        elif final == "K":
            span = {0: (self.x, self.cols), 1: (0, self.x + 1), 2: (0, self.cols)}.get(values[0])
            if span:
                self._blank(self.y, *span)
        elif final == "J":
            if values[0] == 0:
                self._blank(self.y, self.x, self.cols)
                rows = range(self.y + 1, self.rows)
            elif values[0] == 1:
                self._blank(self.y, 0, self.x + 1)
                rows = range(self.y)
            else:
                rows = range(self.rows)
            for r in rows:
                self._blank(r, 0, self.cols)
        elif final == "X":
            self._blank(self.y, self.x, min(self.x + n, self.cols))
        elif final == "b":
            for _ in range(n):
                self._char(self.last)
        elif final == "@":
            row = self.cells[self.y]
            row[self.x:self.x] = [" "] * n
            del row[self.cols:]
        elif final == "P":
            row = self.cells[self.y]
            del row[self.x:self.x + n]
            row.extend([" "] * (self.cols - len(row)))
        elif final == "L" and self.top <= self.y <= self.bottom:
            self._scroll_down(self.y, n)
        elif final == "M" and self.top <= self.y <= self.bottom:
            self._scroll_up(self.y, n)
        elif final == "S":
            self._scroll_up(self.top, n)
        elif final == "T":
            self._scroll_down(self.top, n)
        elif final == "r":
            top = max(values[0], 1) - 1
            bottom = (values[1] if len(values) > 1 and values[1] else self.rows) - 1
            if top < bottom < self.rows:
                self.top, self.bottom = top, bottom
                self.x = self.y = 0
        elif final in "hl":
            on = final == "h"
            for v in values:
                if not private and v == 4:
                    self.insert = on
                elif private and v == 1:
                    self.app_cursor = on
                elif private and v == 25:
                    self.cursor_shown = on
                elif private and v in (47, 1047, 1049):
                    self.cells = [[" "] * self.cols for _ in range(self.rows)]

    def _char(self, ch):
        if ch == "\r":
            self.x, self.wrap_next = 0, False
        elif ch == "\n" or ch == "\v" or ch == "\f":
            self.wrap_next = False
            self._index()
        elif ch == "\b":
            self.x, self.wrap_next = max(self.x - 1, 0), False
        elif ch == "\t":
            self.x = min((self.x // 8 + 1) * 8, self.cols - 1)
        elif ord(ch) < 0x20 or 0x7F <= ord(ch) < 0xA0:
            pass  # bell, shift in and out
        else:
            self._print(ch)

    def _print(self, ch):
        w = width(ch)
        if self.wrap_next or self.x + w > self.cols:
            self.x, self.wrap_next = 0, False
            self._index()
        row = self.cells[self.y]
        if self.insert:
            row[self.x:self.x] = [" "] * w
            del row[self.cols:]
        # A wide character that is partly overwritten loses its other half too.
        if row[self.x] == "" and self.x > 0:
            row[self.x - 1] = " "
        end = self.x + w
        if end < self.cols and row[end] == "":
            row[end] = " "
        row[self.x] = ch
        if w == WIDE:
            row[self.x + 1] = ""
        self.last = ch
        if self.x + w >= self.cols:
            self.x, self.wrap_next = self.cols - 1, True
        else:
            self.x += w

    def _blank(self, r, start, end):
        self.cells[r][start:end] = [" "] * (end - start)

    def _index(self):
        if self.y == self.bottom:
            self._scroll_up(self.top, 1)
        elif self.y < self.rows - 1:
            self.y += 1

    def _reverse_index(self):
        if self.y == self.top:
            self._scroll_down(self.top, 1)
        elif self.y > 0:
            self.y -= 1

    def _scroll_up(self, first, n):
        for _ in range(min(n, self.bottom - first + 1)):
            del self.cells[first]
            self.cells.insert(self.bottom, [" "] * self.cols)

    def _scroll_down(self, first, n):
        for _ in range(min(n, self.bottom - first + 1)):
            del self.cells[self.bottom]
            self.cells.insert(first, [" "] * self.cols)

    def _row(self, r):
        return min(max(r, 0), self.rows - 1)

    def _col(self, c):
        return min(max(c, 0), self.cols - 1)
