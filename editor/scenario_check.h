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
// order of the entries: one for each field that has faults, naming them all
// (a letter of the links as often as it stands there once, with a count), and
// a note for the links of a province that are not returned.
std::vector<finding> check_file(std::string_view bytes);
