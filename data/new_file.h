// Writing a file under a name that nothing has yet: never over an existing
// file, never through a link planted under that name.
#pragma once

#include <cstddef>

enum class new_file_result {
    written,  // the file holds bytes, synced to disk
    taken,    // something has that name already; nothing was written
    failed,   // a step failed; nothing is left under the name
};

// Creates the file name with bytes. Where the system allows, the file is
// complete on disk before it takes its name. On Linux it makes only
// async-signal-safe calls, with every signal held meanwhile, so that a signal
// handler may call it.
new_file_result write_new_file(const char* name, const char* bytes, std::size_t size);
