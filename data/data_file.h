// The data file "rida.ini": a raw image of both tables, 1856 bytes.
#pragma once

#include "data/file_outcome.h"
#include "data/file_write.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"

// Fills both tables from the file: done, or why not, and then the tables are
// as they were.
file_outcome load_data(table_file& file);
// Whether name holds what load_data would open as the data file: a regular
// file, or one that cannot be looked at (a file that may not be read, a link
// that may not be followed), which the load then refuses with its reason.
// Not where nothing has that name, nor where it is no regular file.
bool names_data_file(const char* name);
// Reads the whole image of the data file, leaving the tables as they are:
// done, or why not; seen is what the file was as read.
file_outcome read_data_file(const table_file& file, scenario_image& image, file_stamp& seen);
// Puts image, read from the data file as seen, into the tables as the data
// file's: where the table comes from.
void use_data_file_image(table_file& file, const scenario_image& image, const file_stamp& seen);

// Whether another program has written the data file since the tables were
// loaded from it or saved to it.
bool data_file_changed(const table_file& file);
// Writes both tables to the file. Unless over_theirs, a file that another
// program changed since it was loaded or saved is left alone (changed): it is
// compared again under the save's lock, just before it is replaced. A save
// that was done makes the file where the tables come from.
file_outcome save_tables(table_file& file, bool over_theirs);
// Notes that the save left another program's file as it was, at the user's
// word: its outcome is changed.
file_outcome note_their_file_kept(table_file& file);
// How the last save ended (written, or why not), for as long as the tables
// are as it left them; nullptr before the first save and once they change.
const file_outcome* last_save_outcome(const table_file& file);
