/*
 * Answers questions about the terminal from the description curses has loaded, so newterm must
 * come first. Strings to be sent pass through tputs into memory, not to the terminal.
 */
#include "console/linux/terminal_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace {

bool has_string(const char* name) {
    // An empty string counts as lacking, like an absent one.
    const char* value = capability(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;  // -1: no string capability of that name
}

void probe_terminal(terminal_probe& found) {
    found.type = termname();
    // Negative where the description gives no size.
    found.cols = tigetnum("cols");
    found.rows = tigetnum("lines");
    found.places_cursor = has_string("cup");
    found.clears = has_string("clear");
}

namespace {

std::string sent_for(const char* value) {
    static std::string sent;  // tputs takes a plain function
    // The string outlives the call, so the last capability's bytes must go first.
    sent.clear();
    if (value != nullptr) tputs(value, 1, [](int c) { return sent += static_cast<char>(c), c; });
    return sent;
}

}  // namespace

std::string capability_sent(const char* name) { return sent_for(capability(name)); }

// The start refuses a terminal without cup.
std::string home_sent() { return sent_for(tiparm(capability("cup"), 0, 0)); }
