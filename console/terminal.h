// The platform's terminal as the program entry meets it: the table screen's
// backend, and text for the user before and without it.
#pragma once

#include <string>
#include <string_view>

#include "console/backend.h"

// Takes over the terminal for the table screen. On failure returns nullptr and
// says why in error.
console_backend* start_terminal(std::string& error);
// Gives the terminal back as the user had it; safe to call more than once.
void stop_terminal();
// Code page 932 text to standard output, in the form the user's terminal shows.
void print_text(std::string_view cp932_bytes);
