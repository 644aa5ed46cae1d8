// Where the tables came from, and the image they had then: the data file as
// loaded or last saved, or the built-in scenario. The tables hold unsaved
// changes exactly when a save now would write other bytes than that image, so
// a value typed back to what it was is no change.
#pragma once

#include <string>

#include "data/file_write.h"

enum class table_source { built_in, data_file };

// Takes the tables as they are now as the origin, coming from source. From
// the data file, it also notes what that file is on disk, the tables' image
// as its first bytes, so that a save can tell whether another program wrote
// it since: seen, what the read that gave the tables found (so that the file
// is not read again), or else what the file is now.
void set_table_origin(table_source source, const file_stamp* seen = nullptr);
table_source table_origin();
// What the data file was when the tables came from it or went to it; not
// known for the built-in scenario.
const file_stamp& origin_file();
// Notes that this program has just written image to the data file, as a save
// does that is not known to last (its folder not synced): the origin stays.
void note_data_file_written(const std::string& image);
// Whether a save has put new data in place of the data file since the session
// began (the tables set to the built-in scenario, as the program starts): the
// first one kept the file it replaced as NAME~, the file as it was before.
bool saved_this_session();
void note_saved_this_session();
// Safe in a signal handler: compares memory only.
bool tables_changed();
// Whether field f of entry r differs from the origin, in any of its bytes
// (a name's bytes behind its terminator too, as a save writes them).
bool field_changed(int f, int r);
