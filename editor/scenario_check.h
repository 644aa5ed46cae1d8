// What is wrong with a data file, as the game and the editor would read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct finding {
    bool note;         // worth knowing, but no fault
    std::string text;  // UTF-8
};

// The findings for a file's bytes, read up to one byte past the image, in the
// order of the entries.
std::vector<finding> check_file(std::string_view bytes);
