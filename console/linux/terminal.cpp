/*
 * Forwards the console's start and stop to curses_backend; arguments and stream modes stay as they
 * are.
 */
#include "console/terminal.h"

#include <csignal>

#include "console/linux/curses_backend.h"
#include "console/linux/terminal_restore.h"

void set_up_process() {
    std::signal(SIGXFSZ, SIG_IGN);
    install_signal_cleanup();
}

void use_utf8_arguments(int&, char**&) {}

console_backend* start_terminal(std::string& error) { return curses_backend::start(error); }

void stop_terminal() { curses_backend::stop(); }

bool print_text(std::FILE* out, std::string_view text) {
    // True means only that stdio took every byte; a later flush can still fail.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool print_data(std::FILE* out, std::string_view bytes) { return print_text(out, bytes); }

void use_binary(std::FILE*) {}
