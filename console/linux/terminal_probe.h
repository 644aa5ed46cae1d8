// What the terminal's description says about the terminal on standard output,
// as curses read it when it took the terminal over, before anything is drawn.
#pragma once

#include <string>

struct terminal_probe {
    std::string type;  // the description's name, as TERM gave it
    int cols = 0;
    int rows = 0;
    bool places_cursor = false;  // can move the cursor to any cell
    bool clears = false;         // can blank the whole screen
};

// Looks at the description in use (curses' own, read once).
void probe_terminal(terminal_probe& found);

// A string capability of the description in use; nullptr where it has none.
const char* capability(const char* name);
// The bytes curses sends for a capability of the description in use, padding
// included; empty where it has none.
std::string capability_sent(const char* name);
// The bytes that take the cursor to the top-left corner by absolute motion.
std::string home_sent();
