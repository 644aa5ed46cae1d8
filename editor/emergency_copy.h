// The emergency copy: where the editor ends without asking (a signal, the end
// of its input) while the table holds unsaved changes, the tables go to a new
// file beside the data file, "rida.ini.save", or "rida.ini.save.1", ".2", …
// where that name is taken; never over an existing file.
#pragma once

#include <string_view>

// Writes the copy when the tables hold unsaved changes, and returns the line
// for standard error that says where it went or that it could not be written;
// empty when nothing needed saving. Safe in a signal handler: it allocates
// nothing and makes only async-signal-safe calls.
std::string_view write_emergency_copy();
