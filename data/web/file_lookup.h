// The file a name stands for in the page's own file system, which holds only
// what the page put there: the file the player opened and what saves wrote.
#pragma once

#include <string>

struct found_file {
    std::string path;
    bool absent = false;  // nothing has the name, as the lookup saw it
};
