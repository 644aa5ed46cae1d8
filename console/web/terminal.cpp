#include "console/terminal.h"

#include "console/web/web_backend.h"

// Nothing ends the page's program from outside but the closing of its tab,
// which leaves no file behind: the hooks are kept for the same calls only.
void set_up_process() {}

void use_utf8_arguments(int&, char**&) {}

console_backend* start_terminal(std::string& error) { return web_backend::start(error); }

void stop_terminal() { web_backend::stop(); }

// The page's keys reach no other program once the session ends.
void drop_late_input() {}

void on_ending_signal(std::string_view (*)()) {}
void on_ending_signal_cleanup(void (*)()) {}
void hold_ending_signals() {}
void release_ending_signals() {}
