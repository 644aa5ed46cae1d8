// The folders of the user's own where a file may go when the data file's folder
// takes none.
#pragma once

#include <string>

// The user's home folder (UTF-8); empty where it is unknown.
std::string home_folder();
// The folder for temporary files: $TMPDIR, else /tmp (on Windows the user's
// TMP or TEMP folder).
std::string temp_folder();
