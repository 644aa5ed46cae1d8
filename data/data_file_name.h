// The name of the data file the editor loads with /l and saves to.
#pragma once

// The game's own name for it, which the editor takes where it is given no other.
inline constexpr char DEFAULT_DATA_FILE_NAME[] = "rida.ini";

// "rida.ini" in the current directory, unless the command line named another.
const char* data_file_name();
void set_data_file_name(const char* name);
