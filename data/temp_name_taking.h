// Taking a temporary name beside a file, for a save's new file and its
// backup alike, on every system: names are tried until one is free.
#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "data/file_write.h"

constexpr int TEMP_NAME_TRIES = 100;

// Where the letters of temporary names come from: each system's own, not
// secret, only unlikely to be taken by this process or another saving at the
// same moment. A test may set it to plant a name before it is tried.
extern std::uint64_t (*temp_random)();

// Makes something under a free temporary name for base: make(name) gives 0,
// EEXIST where the name is taken (the next one is tried), or another error,
// which this gives too. The name is empty where none was taken.
template <typename make_under>
int take_temp_name(char (&name)[TEMP_NAME_SIZE], std::string_view base, make_under make) {
    int error = EEXIST;
    for (int tries = 0; tries < TEMP_NAME_TRIES && error == EEXIST; ++tries) {
        make_temp_name(name, base, temp_random());
        error = make(static_cast<const char*>(name));
    }
    if (error != 0) name[0] = '\0';
    return error;
}
