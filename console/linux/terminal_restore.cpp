#include "console/linux/terminal_restore.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/linux/terminal_probe.h"
#include "console/posix/monotonic_ms.h"
#include "console/terminal.h"

namespace {

struct byte_string {
    char bytes[256];
    std::size_t size = 0;
};

// All that the signal handlers reach (those of the ending signals, of the
// suspend and of the resume), and the exit's restore: made ready before any
// of them may run, as a handler may not allocate or call into curses.
struct for_signal_handlers {
    volatile std::sig_atomic_t restored = 1;  // nothing to restore until curses starts
    volatile std::sig_atomic_t taken = 0;     // curses' first output sent: the screen is its
    termios saved_modes;
    bool have_modes = false;
    // What endwin() would send: attributes off, cursor shown, keypad off, main screen back.
    byte_string reset;
    // curses redraws the screen after a suspend but leaves the keypad in cursor
    // mode, where arrows arrive in a form it does not decode: this turns it back.
    byte_string resume;
    // The modes set and given back, beside the keypad's.
    byte_string modes_set, modes_unset;
    struct sigaction curses_stop {};
    std::string_view (*volatile ending_hook)() = nullptr;
    void (*volatile ending_cleanup)() = nullptr;
};
for_signal_handlers handlers;

// Every signal whose default action ends the process, but SIGXFSZ, which the
// program ignores so that a file-size limit makes a write fail instead; and the
// real-time signals, from SIGRTMIN to SIGRTMAX.
constexpr int fatal_signals[] = {SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                 SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                 SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

void append(byte_string& to, std::string_view value) {
    if (to.size + value.size() > sizeof to.bytes) return;
    std::memcpy(to.bytes + to.size, value.data(), value.size());
    to.size += value.size();
}

// As curses would send it: a delay in the description ($<2> in vt100's sgr0)
// is padding, not text.
void append_capability(byte_string& to, const char* name) { append(to, capability_sent(name)); }

void send(const byte_string& s) { send_to_terminal({s.bytes, s.size}); }

void resend_keypad_mode(int) {
    const int saved_errno = errno;
    if (!handlers.restored) send(handlers.resume);
    errno = saved_errno;
}

// Before curses' own suspend: while stopped, the shell gets the terminal
// without paste marks or pointer reports and without what the editor had not
// read yet.
void stop_with_paste_off(int sig) {
    const int saved_errno = errno;
    if (!handlers.restored) {
        send(handlers.modes_unset);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    errno = saved_errno;
    handlers.curses_stop.sa_handler(sig);
}

// What a terminal that takes nothing may cost the way out: the restore, then the line.
constexpr int SIGNAL_RESTORE_MS = 500;
constexpr int SIGNAL_NOTE_MS = 250;

// Writes what it can of bytes to fd until the time is up, whatever the file
// does: a terminal or pipe that takes nothing gets the time, then no more.
// Every signal is held meanwhile, so the file's flags, which it shares with
// the shell, come back as they were.
void write_for(int fd, std::string_view bytes, int ms) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return;
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
        const std::int64_t deadline = monotonic_ms() + ms;
        while (!bytes.empty()) {
            const ssize_t n = write(fd, bytes.data(), bytes.size());
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            const std::int64_t left = deadline - monotonic_ms();
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || left <= 0) break;
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, static_cast<int>(left));
        }
    }
    fcntl(fd, F_SETFL, flags);
}

template <typename action>
void each_ending_signal(action act) {
    for (const int sig : fatal_signals) act(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) act(sig);
}

void mask_ending_signals(int how) {
    sigset_t ending;
    sigemptyset(&ending);
    each_ending_signal([&ending](int sig) { sigaddset(&ending, sig); });
    sigprocmask(how, &ending, nullptr);
}

// Ends the program by sig's own default action, or by that of a signal that
// came while it was held (a second Ctrl-C, kill again): the user's last word.
void end_by_signal(int sig) {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    bool came = false;
    each_ending_signal([&](int s) {
        std::signal(s, SIG_DFL);
        came = came || sigismember(&pending, s) == 1;
    });
    if (!came) std::raise(sig);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
}

// Every signal is held until all is done that the user must not lose: the
// cleanup, the copy, the terminal given back and the line that names the
// copy, the writes each for a bounded time. Only then does a second signal
// that came meanwhile end the program, at once.
void end_from_signal(int sig) {
    const auto cleanup = handlers.ending_cleanup;
    if (cleanup != nullptr) cleanup();
    const auto hook = handlers.ending_hook;
    const std::string_view note = hook != nullptr ? hook() : std::string_view{};
    const bool restore = !handlers.restored;
    if (restore) {
        handlers.restored = 1;
        // Not TCSAFLUSH, which waits until every byte is out; what was typed is dropped all the same.
        if (handlers.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &handlers.saved_modes);
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    if (restore && handlers.taken) {
        // Output stopped by Ctrl-S (or tcflow) goes on first.
        tcflow(STDOUT_FILENO, TCOON);
        write_for(STDOUT_FILENO, {handlers.reset.bytes, handlers.reset.size}, SIGNAL_RESTORE_MS);
    }
    if (!note.empty()) write_for(STDERR_FILENO, note, SIGNAL_NOTE_MS);
    end_by_signal(sig);
}

}  // namespace

void install_signal_cleanup() {
    struct sigaction action {};
    action.sa_handler = end_from_signal;
    sigfillset(&action.sa_mask);  // one handler at a time; the signal itself waits for the default action
    each_ending_signal([&action](int sig) { sigaction(sig, &action, nullptr); });
}

void install_terminal_restore() {
    handlers.have_modes = tcgetattr(STDIN_FILENO, &handlers.saved_modes) == 0;
    std::atexit(restore_terminal);
    struct sigaction action {};
    action.sa_handler = resend_keypad_mode;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, nullptr);
}

void terminal_restore_ready(bool pointer) {
    handlers.reset.size = handlers.resume.size = handlers.modes_set.size = handlers.modes_unset.size = 0;
    append(handlers.modes_set, PASTE_ON);
    append(handlers.modes_unset, PASTE_OFF);
    if (pointer) {
        append(handlers.modes_set, POINTER_ON);
        append(handlers.modes_unset, POINTER_OFF);
    }
    append_capability(handlers.reset, "sgr0");
    append_capability(handlers.reset, "cnorm");
    append_capability(handlers.reset, "rmkx");
    append(handlers.reset, {handlers.modes_unset.bytes, handlers.modes_unset.size});
    append_capability(handlers.reset, "rmcup");
    append_capability(handlers.resume, "smkx");
    append(handlers.resume, {handlers.modes_set.bytes, handlers.modes_set.size});
    handlers.restored = 0;

    // curses handles the suspend itself; paste marks and pointer reports go off first.
    if (sigaction(SIGTSTP, nullptr, &handlers.curses_stop) == 0 && !(handlers.curses_stop.sa_flags & SA_SIGINFO) &&
        handlers.curses_stop.sa_handler != SIG_DFL && handlers.curses_stop.sa_handler != SIG_IGN) {
        struct sigaction action = handlers.curses_stop;
        action.sa_handler = stop_with_paste_off;
        sigaction(SIGTSTP, &action, nullptr);
    }
}

std::string_view modes_on() { return {handlers.modes_set.bytes, handlers.modes_set.size}; }

void terminal_taken() { handlers.taken = 1; }
bool terminal_is_taken() { return handlers.taken != 0; }

void on_ending_signal(std::string_view (*hook)()) { handlers.ending_hook = hook; }
void on_ending_signal_cleanup(void (*cleanup)()) { handlers.ending_cleanup = cleanup; }

// Released, a held signal runs end_from_signal, which finds the copy written,
// the terminal given back and no line left to write, and ends the program.
void hold_ending_signals() { mask_ending_signals(SIG_BLOCK); }
void release_ending_signals() { mask_ending_signals(SIG_UNBLOCK); }

void send_to_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void give_back_modes() {
    if (handlers.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &handlers.saved_modes);
}

namespace {

// Whether a paste is still open after bytes, where open said whether one was
// before them; tail holds the last bytes seen, so that a mark split between
// two reads is found. The marks are looked for without their Esc, which the
// leave may have taken.
bool paste_open_after(bool open, std::string& tail, std::string_view bytes) {
    constexpr std::string_view START = "[200~", END = "[201~";
    tail.append(bytes);
    for (std::size_t at = 0; at < tail.size(); ++at) {
        if (tail.compare(at, START.size(), START) == 0) open = true;
        if (tail.compare(at, END.size(), END) == 0) open = false;
    }
    tail.erase(0, tail.size() > START.size() ? tail.size() - (START.size() - 1) : 0);
    return open;
}

}  // namespace

void drop_terminal_input(int first_ms, int quiet_ms, int limit_ms) {
    termios modes{};
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &modes) != 0) return;
    termios quiet = modes;
    quiet.c_lflag &= ~(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    const std::int64_t deadline = monotonic_ms() + limit_ms;
    std::string tail;
    bool paste = false;
    for (int wait = first_ms;; wait = paste ? limit_ms : quiet_ms) {
        const std::int64_t left = deadline - monotonic_ms();
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (left <= 0 || poll(&in, 1, static_cast<int>(std::min<std::int64_t>(wait, left))) <= 0) break;
        char bytes[4096];
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) break;
        paste = paste_open_after(paste, tail, {bytes, static_cast<std::size_t>(n)});
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    tcflush(STDIN_FILENO, TCIFLUSH);
}

void restore_terminal() {
    if (handlers.restored) return;
    handlers.restored = 1;
    if (!handlers.taken) {
        give_back_modes();
        tcflush(STDIN_FILENO, TCIFLUSH);
        return;
    }
    send(handlers.modes_unset);
    endwin();
    // Whatever the editor left unread (the rest of a key's sequence) would reach the shell.
    tcflush(STDIN_FILENO, TCIFLUSH);
}
