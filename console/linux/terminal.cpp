/*
 * Passes the program's terminal calls on to the curses backend and to the code that restores the
 * terminal.
 */
#include "console/terminal.h"

#include <csignal>

#include "console/linux/curses_backend.h"
#include "console/linux/terminal_restore.h"

void set_up_process() {
    std::signal(SIGXFSZ, SIG_IGN);
    install_signal_cleanup();
}

// Leaves the arguments as they came.
void use_utf8_arguments(int&, char**&) {}

console_backend* start_terminal(std::string& error) { return curses_backend::start(error); }

void stop_terminal() { curses_backend::stop(); }

void drop_late_input() { drop_terminal_input(LATE_INPUT_MS, LATE_QUIET_MS, LATE_INPUT_LIMIT_MS); }
