// Writing a file under a name that nothing has yet: never over an existing
// file, never through a link planted under that name.
#pragma once

#include <cstddef>

// The longest name, in bytes, that a folder holds on every system built for.
constexpr std::size_t LONGEST_NAME = 255;

enum class new_file_result {
    written,  // the file holds bytes, synced to disk
    taken,    // something has that name already; nothing was written
    failed,   // a step failed; nothing is left under the name
};

struct new_file_outcome {
    new_file_result result;
    int error = 0;  // for failed: the errno value of the step that failed
};

// Creates the file name in folder with bytes and permissions no wider than
// mode (and the umask). The file is complete on disk before it takes its name:
// written without a name, or under a temporary one, and linked to the name
// only once synced. Transient errors are retried. On Linux it makes only
// async-signal-safe calls, with every signal held meanwhile, so that a signal
// handler may call it.
new_file_outcome write_new_file(const char* folder, const char* name, const char* bytes, std::size_t size,
                                unsigned mode);

// The permissions a copy of the file name may have: its own read and write
// bits, or 0600 where it has none or they are unknown. Async-signal-safe.
unsigned copy_permissions(const char* name);
