"""Drives the real zerariri binary in a private tmux server, as a user would."""

import contextlib
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import uuid

BINARY = os.environ.get("ZERARIRI", os.path.join(os.path.dirname(__file__), "..", "..", "build", "zerariri"))
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
DEADLINE = 10.0


def cp932_columns(text):
    """Screen columns of a captured line, one per code page 932 byte."""
    return len(text.encode("cp932", errors="replace"))


class TmuxSession:
    """One tmux server with one window running a shell command."""

    def __init__(self, command, width=80, height=25, cwd=None):
        self.socket = "zerariri-" + uuid.uuid4().hex[:12]
        self.width, self.height = width, height
        self.deadline = DEADLINE
        self.made = []  # folders of this session's own, removed when it closes
        if cwd is None:
            cwd = tempfile.mkdtemp(prefix="zerariri-e2e-")
            self.made.append(cwd)
        self.cwd = cwd
        self._tmux("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height),
                   "-c", self.cwd, "-e", "LANG=C.UTF-8", "-e", "LC_ALL=C.UTF-8", command)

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
        session = cls("sh " + " ".join(shlex.quote(a) for a in (script, *args)), width, height, cwd)
        session.scratch = scratch
        session.made.append(scratch)
        return session

    def stty_after(self):
        """The terminal modes the shell found after the editor ended."""
        path = os.path.join(self.scratch, "stty.txt")
        deadline = time.monotonic() + DEADLINE
        while not (os.path.exists(path) and os.path.getsize(path) > 0):
            if time.monotonic() > deadline:
                raise AssertionError("the shell never got its terminal back")
            time.sleep(0.02)
        time.sleep(0.05)
        with open(path) as f:
            return f.read()

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], env=ENV,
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

    def info(self, fmt):
        return self._tmux("display", "-p", "-t", "t", fmt).strip()

    def cursor(self):
        x, y, shown = self.info("#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), shown == "1"

    def wait_for(self, predicate, what="the expected screen"):
        deadline = time.monotonic() + self.deadline
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen was:\n" + "\n".join(screen))
            time.sleep(0.02)

    def wait_text(self, needle):
        return self.wait_for(lambda s: any(needle in line for line in s), repr(needle))

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "t", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def pane_pid(self):
        return int(self.info("#{pane_pid}"))

    def close(self):
        socket = self._tmux("display", "-p", "#{socket_path}", check=False).strip()
        self._tmux("kill-server", check=False)
        if socket:
            with contextlib.suppress(OSError):
                os.remove(socket)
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
