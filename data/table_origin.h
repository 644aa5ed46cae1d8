// Where the tables came from, and the image they had then: the data file as
// loaded or last saved, or the built-in scenario. The tables hold unsaved
// changes exactly when a save now would write other bytes than that image, so
// a value typed back to what it was is no change.
#pragma once

enum class table_source { built_in, data_file };

// Takes the tables as they are now as the origin, coming from source.
void set_table_origin(table_source source);
table_source table_origin();
// Safe in a signal handler: compares memory only.
bool tables_changed();
// Whether field f of entry r differs from the origin, in any of its bytes
// (a name's bytes behind its terminator too, as a save writes them).
bool field_changed(int f, int r);
