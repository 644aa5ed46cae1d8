// The name of the data file the editor loads with /l and saves to.
#pragma once

// "rida.ini" in the current directory, unless the command line named another.
const char* data_file_name();
void set_data_file_name(const char* name);
