/*
 * Converts between monotonic time and whole PC clock ticks, so that waits end on tick boundaries.
 */
#include "console/ticks.h"

static constexpr std::int64_t NS = 1000000000LL;

// Whole ticks since the clock's origin; 128-bit arithmetic keeps the product exact.
std::int64_t tick_at(const timespec& t) {
    const __int128 ns = static_cast<__int128>(t.tv_sec) * NS + t.tv_nsec;
    return static_cast<std::int64_t>(ns * PIT_HZ / TICK_NUMERATOR_NS);
}

timespec tick_start(std::int64_t tick) {
    // Rounded up so that tick_at() of the result gives tick again: tick 1 begins at 54925401.15
    // ns, and 54925401 would still count as tick 0.
    const __int128 ns = (static_cast<__int128>(tick) * TICK_NUMERATOR_NS + PIT_HZ - 1) / PIT_HZ;
    return {static_cast<time_t>(ns / NS), static_cast<long>(ns % NS)};
}

timespec tick_deadline(int n) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return tick_start(tick_at(now) + n);
}
