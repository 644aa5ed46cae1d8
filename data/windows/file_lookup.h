// The file a name stands for, looked up once for the read and the save that
// follow: the path it finally leads to, its links resolved, so that a link
// stays a link and both reach the file it pointed to when it was looked up.
#pragma once

#include <string>

struct found_file {
    std::wstring path;    // the final path, or the name as given where it leads to nothing
    bool absent = false;  // nothing has the name, as the lookup saw it
};
