/*
 * Puts the terminal back by one of two routes: endwin() on a normal exit, or bytes and modes
 * stored in advance when a signal arrives. The flag restored is shared by both, so whichever comes
 * first does the work. install_terminal_restore() has to run before curses changes the modes, and
 * terminal_restore_ready() after it has started, since tigetstr needs the terminal's description
 * loaded.
 */
#include "console/terminal_restore.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

volatile std::sig_atomic_t restored = 1;  // nothing to restore until curses starts
termios saved_modes;
bool have_modes = false;

// What endwin() would send, prepared ahead because a signal handler may not
// call into curses: attributes off, cursor shown, keypad off, main screen back.
char reset_bytes[256];
std::size_t reset_size = 0;

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void append_capability(const char* name) {
    const char* value = tigetstr(name);
    // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a
    // string capability.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    const std::size_t size = std::strlen(value);
    // A sequence that does not fit is left out whole, as half of one would garble the terminal.
    if (reset_size + size > sizeof reset_bytes) return;
    std::memcpy(reset_bytes + reset_size, value, size);
    reset_size += size;
}

void restore_from_signal(int sig) {
    if (!restored) {
        restored = 1;
        // write may take fewer bytes than asked, so the rest is sent again from where it stopped.
        for (std::size_t done = 0; done < reset_size;) {
            const ssize_t n = write(STDOUT_FILENO, reset_bytes + done, reset_size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (have_modes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_modes);
    }
    // With the default action back, raising the signal again ends the process by that signal,
    // which its parent can then see.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void install_terminal_restore() {
    have_modes = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    std::atexit(restore_terminal);
    struct sigaction action {};
    action.sa_handler = restore_from_signal;
    sigemptyset(&action.sa_mask);
    for (const int sig : fatal_signals) sigaction(sig, &action, nullptr);
}

void terminal_restore_ready() {
    reset_size = 0;
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmkx");
    append_capability("rmcup");
    // Cleared last, once the bytes are ready; until then both routes do nothing.
    restored = 0;
}

void restore_terminal() {
    if (restored) return;
    restored = 1;
    endwin();
}
