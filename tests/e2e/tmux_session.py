"""Drives the real zerariri binary in a private tmux server, as a user would."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

BINARY = os.environ.get("ZERARIRI", os.path.join(os.path.dirname(__file__), "..", "..", "build", "zerariri"))
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
DEADLINE = 10.0
IMAGE_SIZE = 1856  # bytes of rida.ini
PROMPT_ROW = 23  # of an 80x25 screen
QUESTION = "rida.iniを上書きしますか？(Yes=1/No=2)"
# The same where the built-in table would replace a file it was not loaded from.
NOT_LOADED_QUESTION = "rida.iniは読み込んでいません。内蔵データで上書きしますか？(Yes=1/No=2)"
LEAVE_QUESTION = "変更を保存せずに終了しますか？(Yes=1/No=2)"
# The status line on the last row, as it begins and ends: where the table came from, whether
# it is saved, and the keys or the rule of the value being typed.
BUILT_IN, CHANGED, UNCHANGED = "内蔵データ", "未保存", "変更無"
TABLE_KEYS = "矢印:選択 Space:入力 s:保存 l:読込 Esc:終了"
NUMBER_RULE = "1から999まで Enter:確定 /:取消"
# The title (from column 10) and the first table row, marker and all, of the built-in scenario.
TITLE = "<<< vudaz　データユーティリティ Ver.1.00 >>>"
FIRST_ROW = "      1|>    奥羽|  42|  52|  36|  42|  48|  62|  40|   伊達 政宗|  67|  76|  60"
SEPARATORS = [7, 17, 22, 27, 32, 37, 42, 47, 52, 65, 70, 75]  # the columns of the '|' between a row's values


def cp932_columns(text):
    """Screen columns of a captured line, one per code page 932 byte."""
    return len(text.encode("cp932", errors="replace"))


def wait_until(probe, what, shown=lambda: "", seconds=DEADLINE):
    """Calls probe until it gives something true, and returns that; after that many seconds fails,
    saying what it waited for and what shown() gives."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}{shown()}")
        time.sleep(0.02)


def folder_for_every_user(prefix):
    """A new folder that another user reaches by its path, for what runs as nobody: in $TMPDIR where
    others may pass through every folder above it, else in /tmp, since a private $TMPDIR (0700, as
    per-user temporary folders are) lets no other user in."""
    base = os.path.realpath(tempfile.gettempdir())
    parts = base.split(os.sep)
    if not all(os.stat(os.sep.join(parts[:i]) or os.sep).st_mode & 0o001 for i in range(1, len(parts) + 1)):
        base = "/tmp"
    folder = tempfile.mkdtemp(prefix=prefix, dir=base)
    os.chmod(folder, 0o755)
    return folder


def file_size(path):
    """The size of the file, or -1 where there is none."""
    return os.path.getsize(path) if os.path.exists(path) else -1


class TmuxSession:
    """One tmux server with one window running a shell command."""

    def __init__(self, command, width=80, height=25, cwd=None):
        # The session's own folder, removed when it closes: the server's socket, and the working
        # folder unless one is given.
        self.folder = tempfile.mkdtemp(prefix="zerariri-e2e-")
        self.made = [self.folder]  # folders of this session's own, removed when it closes
        self.socket = os.path.join(self.folder, "tmux")
        if len(os.fsencode(self.socket)) > 100:  # a socket's address holds 108 bytes: a long $TMPDIR
            self.made.append(tempfile.mkdtemp(prefix="zerariri-e2e-", dir="/tmp"))
            self.socket = os.path.join(self.made[-1], "tmux")
        self.width, self.height = width, height
        self.deadline = DEADLINE  # seconds that each wait may take
        self.framed = False  # whether the editor's table has been on the screen
        if cwd is None:
            cwd = os.path.join(self.folder, "work")
            os.mkdir(cwd)
        self.cwd = cwd
        try:
            self._tmux("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height),
                       "-c", self.cwd, "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8", command)
        except BaseException:
            self.close()
            raise

    @classmethod
    def editor(cls, *args, width=80, height=25, cwd=None, env=None, setup=None, then="exec sleep 600"):
        """The editor inside a shell that survives Ctrl-C and, when the editor ends, prints its
        exit status and saves the terminal's modes (read them with stty_after()), then runs then.
        env holds variables of the editor's own, such as TERM. A setup command (such as a ulimit)
        runs in the editor's own subshell, just before it."""
        scratch = tempfile.mkdtemp(prefix="zerariri-e2e-shell-")
        script = os.path.join(scratch, "run.sh")
        command = f"{shlex.quote(os.path.abspath(BINARY))} \"$@\""
        if env:
            command = "env " + "".join(f"{k}={shlex.quote(v)} " for k, v in env.items()) + command
        if setup:
            command = f"({setup}; exec {command})"
        with open(script, "w") as f:
            f.write("trap : INT\n"
                    f"{command}\n"
                    'echo "[exit $?]"\n'
                    f"stty -a > {shlex.quote(os.path.join(scratch, 'stty.txt'))}\n"
                    f"{then}\n")
        try:
            session = cls("sh " + " ".join(shlex.quote(a) for a in (script, *args)), width, height, cwd)
        except BaseException:
            shutil.rmtree(scratch, ignore_errors=True)
            raise
        session.scratch = scratch
        session.made.append(scratch)
        return session

    def stty_after(self):
        """The terminal modes the shell found after the editor ended."""
        path = os.path.join(self.scratch, "stty.txt")
        def whole():  # stty writes its lines at once, the last one ending the file
            if file_size(path) <= 0:
                return None
            with open(path) as f:
                text = f.read()
            return text if text.endswith("\n") else None
        return wait_until(whole, "the shell to get its terminal back", seconds=self.deadline)

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args], env=ENV,
                              capture_output=True, text=True, check=check).stdout

    def keys(self, *names):
        for name in names:
            self._tmux("send-keys", "-t", "t", name)

    def hex(self, data):
        """Raw bytes, as no key name gives them."""
        self._tmux("send-keys", "-t", "t", "-H", *(f"{b:02x}" for b in data))

    def paste(self, text):
        """A paste, marked as one when the program has asked for that."""
        self._tmux("set-buffer", "--", text)
        self._tmux("paste-buffer", "-p", "-t", "t")

    def text(self, literal):
        self._tmux("send-keys", "-t", "t", "-l", "--", literal)

    def screen(self):
        """The screen as lines padded to the width."""
        lines = self._tmux("capture-pane", "-p", "-t", "t").split("\n")[: self.height]
        lines += [""] * (self.height - len(lines))
        return [line + " " * (self.width - cp932_columns(line)) for line in lines]

    def screen_with_attributes(self):
        """The screen's lines with their attributes as SGR sequences."""
        return self._tmux("capture-pane", "-p", "-e", "-t", "t").split("\n")[: self.height]

    def info(self, fmt):
        return self._tmux("display", "-p", "-t", "t", fmt).strip()

    def cursor(self):
        x, y, shown = self.info("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), shown == "1"

    # The first case of this process whose table never came (a start that hangs or fails): later
    # ones that have seen no table either give up at once, rather than each wait out its deadline.
    no_first_frame = None

    def wait_for(self, predicate, what="the expected screen"):
        def matching_screen():
            screen = self.screen()
            self.framed = self.framed or any(TABLE_KEYS in line for line in screen)
            return screen if predicate(screen) else None
        if not self.framed and TmuxSession.no_first_frame:
            seconds, gave_up = 0.5, f" (the table never came in {TmuxSession.no_first_frame} either)"
        else:
            seconds, gave_up = self.deadline, ""
        try:
            return wait_until(matching_screen, what, lambda: gave_up + "; screen was:\n" + "\n".join(self.screen()),
                              seconds=seconds)
        except AssertionError:
            if not self.framed and TmuxSession.no_first_frame is None:
                TmuxSession.no_first_frame = f"a wait for {what}"
            raise

    def wait_text(self, needle):
        return self.wait_for(lambda s: any(needle in line for line in s), repr(needle))

    def leave(self):
        """Esc, and the screen once the shell has the editor's exit status 0."""
        self.keys("Escape")
        return self.wait_text("[exit 0]")

    def set_gold(self, value):
        """Types value into the gold of the first entry, from its name, where the marker goes back."""
        self.keys("Right", "Space")
        self.wait_text("数値 (cancel='/') ->")
        self.text(value)
        self.keys("Enter")
        self.wait_for(lambda sc: field(sc[2], 1)[1:] == value.rjust(3), f"gold at {value}")
        self.keys("Left")

    def leave_dropping_changes(self):
        """Esc, answered 1 at the question that unsaved changes bring, and the screen once the
        shell has the editor's exit status 0."""
        self.keys("Escape")
        self.wait_text(LEAVE_QUESTION)
        self.keys("1")
        return self.wait_text("[exit 0]")

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def pane_pid(self):
        return int(self.info("#{pane_pid}"))

    def close(self):
        self._tmux("kill-server", check=False)
        for folder in self.made:
            shutil.rmtree(folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def cell_text(line, first_col, last_col):
    """The text of screen columns first_col..last_col of a captured line."""
    data = line.encode("cp932", errors="replace")
    return data[first_col:last_col + 1].decode("cp932", errors="replace")


def bars(line, columns=SEPARATORS):
    """Which of these columns of a captured line hold a '|'."""
    return [c for c in columns if cell_text(line, c, c) == "|"]


def misaligned(lines):
    """Those of the captured table rows that are not 80 columns wide with a '|' at each separator."""
    return [line for line in lines if cp932_columns(line) != 80 or bars(line) != SEPARATORS]


def marker_at(screen, col, row):
    """Whether the selection marker '>' stands at that column of that row."""
    return cell_text(screen[row], col, col) == ">"


# Where each field's cell begins on a table row: its marker's column, right of a separator.
MARKERS = [c + 1 for c in SEPARATORS]


def field(line, f):
    """The cell of field f on a captured table row, from its marker's column up to the separator after it."""
    return cell_text(line, MARKERS[f], SEPARATORS[f + 1] - 1 if f + 1 < len(SEPARATORS) else 79)


def entry_number(line):
    """The entry number at the start of a captured table row, blank-padded."""
    return cell_text(line, 0, SEPARATORS[0] - 1)


def row_start(line, f):
    """A captured table row from its start through the marker's column of field f."""
    return cell_text(line, 0, MARKERS[f])
