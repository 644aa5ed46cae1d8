// Writing a whole file so that its old contents are never lost: the new
// contents go to a new file beside it, which then takes its name.
#pragma once

#include <string_view>

enum class write_result {
    cannot_open,   // the file cannot be opened for writing; nothing was touched
    cannot_write,  // a step of the writing failed
    written,       // every step succeeded and the data is on disk
};

// Replaces the contents of the file that name stands for (through symbolic
// links) with bytes, or creates it. An existing file that cannot be opened for
// writing is left alone. Each step is checked; until the new file has taken
// the old one's name, a failure leaves the old file exactly as it was and
// removes the new one. The new file gets the old one's permission bits, and
// its owner where the system allows.
//
// Where the directory takes no new file or will not let the file be replaced,
// where the file has other names that must keep seeing it, or where it is no
// regular file, it is rewritten in place instead: written over without
// truncation, cut to size, synced. Only then can a failure leave it partial.
write_result write_file(const char* name, std::string_view bytes);
