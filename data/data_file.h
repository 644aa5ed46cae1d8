// The data file "rida.ini": a raw image of both tables, 1856 bytes.
#pragma once

// Fills both tables from the file. On failure it has written its message to
// standard output and returns false.
bool load_data();
// Writes both tables to the file, asking first before an existing one is
// replaced, and reports the outcome on the prompt row.
void save_data();
