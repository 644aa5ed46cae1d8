#include "console/linux/terminal_probe.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace {

bool has_string(const char* name) {
    const char* value = capability(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

const char* capability(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<char*>(-1) ? nullptr : value;  // -1: no string capability of that name
}

bool probe_terminal(terminal_probe& found) {
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
    found.type = termname();
    found.cols = tigetnum("cols");
    found.rows = tigetnum("lines");
    found.places_cursor = has_string("cup");
    found.clears = has_string("clear");
    del_curterm(cur_term);
    return true;
}

std::string capability_sent(const char* name) {
    static std::string sent;  // tputs takes a plain function
    sent.clear();
    if (const char* value = capability(name)) {
        tputs(value, 1, [](int c) { return sent += static_cast<char>(c), c; });
    }
    return sent;
}
