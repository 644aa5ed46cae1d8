// The emergency copy: where the editor ends without asking (a signal, the end
// of its input) while the table holds unsaved changes, the tables go to a new
// file beside the data file, "rida.ini.save", or "rida.ini.save.1", ".2", …
// where that name is taken; never over an existing file. Where the data file's
// folder takes no copy, the copy goes to the user's home folder, then to the
// temporary folder, under a name made of the data file's full path
// ("%home%me%game%rida.ini.save" for /home/me/game/rida.ini), readable by the
// user alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/table_origin.h"

// What the copy's name adds to the data file's, before its number.
inline constexpr char COPY_SUFFIX[] = ".save";

// Works out, for the data file of file, every name the copy may take and the
// room its line may need: a signal handler may not allocate. Points
// signal_handlers at file, whose tables the copy then takes. Call again
// whenever the data file's name, the working directory or the environment
// changes; file must outlive every copy written.
void prepare_emergency_copy(const table_file& file);

// Every name a copy of the data file last prepared for may have, given to visit one
// by one in the order the copy tries them: its folder, its name there, and
// both as the line that names the copy shows them (UTF-8, without control
// characters). For finding the copies again. There are a few hundred, so only
// the one visited is kept: a visit that keeps a name copies it.
struct copy_name {
    std::string folder, name, shown;
};
void visit_emergency_copy_names(const std::function<void(const copy_name&)>& visit);

// Writes the copy when the tables hold unsaved changes, and returns the line
// for standard error that names where it went, or every place tried and why
// it took no copy; empty when nothing needed saving. Safe in a signal handler:
// it allocates nothing and makes only async-signal-safe calls.
std::string_view write_emergency_copy();
