// Reading a whole file that the user names, without trusting what the name is.
#pragma once

#include <cstddef>
#include <string>

// Reads at most limit bytes of the regular file that name stands for into
// contents. False when it cannot be opened or is no regular file; nothing is
// read then.
bool read_file(const char* name, std::string& contents, std::size_t limit);
