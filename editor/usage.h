#pragma once

#include <string>

// The usage text, in code page 932.
const std::string& usage_text();
// The long options, which --help lists after the usage text; code page 932.
const std::string& long_options_text();
// The keys of the table screen and of cell entry, which --help lists last; code page 932.
const std::string& keys_text();
// The program's name and version, and a newline.
std::string version_text();
