/*
 * Fills the table through which saves and lookups reach the system, and supplies the number source
 * temp_random points to.
 */
#include "data/linux/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "data/linux/file_attributes.h"
#include "data/temp_name_taking.h"

// Entries are matched to file_calls by position, so their order must follow the struct's.
file_calls file_ops = {
    [](int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); },
    ::write,
    ::ftruncate,
    ::fsync,
    ::close,
    ::linkat,
    ::renameat2,
    copy_attributes,
    ::flock,
    [](unsigned milliseconds) {
        // 1500 becomes 1 s and 500000000 ns, keeping tv_nsec below a full second.
        timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
        // An interrupted nanosleep leaves the remaining time in wait, so the retry doesn't start
        // the pause over.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
    },
};

// The clock and the process, stirred: async-signal-safe.
std::uint64_t (*temp_random)() = [] {
    static std::uint64_t state = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The kept state feeds each result into the next, wrapping modulo 2^64.
    state = state * 6364136223846793005ull + static_cast<std::uint64_t>(now.tv_nsec) + static_cast<unsigned>(getpid());
    return state >> 16;
};
