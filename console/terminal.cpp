/*
 * Hands starting and stopping the screen to curses_backend, and converts code page 932 text for
 * the locale before printing.
 */
#include "console/terminal.h"

#include <cstdio>

#include "console/cp932.h"
#include "console/curses_backend.h"

console_backend* start_terminal(std::string& error) { return curses_backend::start(error); }

void stop_terminal() { curses_backend::stop(); }

void print_text(std::string_view cp932_bytes) { std::fputs(cp932_to_locale(cp932_bytes).c_str(), stdout); }
