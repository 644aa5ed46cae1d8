// Where the letters of a temporary name come from: not secret, only unlikely
// to be taken, by this process or another saving at the same moment.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <ctime>

inline std::uint64_t temp_random() {
    static std::uint64_t state = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = state * 6364136223846793005ull + static_cast<std::uint64_t>(now.tv_nsec) + static_cast<unsigned>(getpid());
    return state >> 16;
}
