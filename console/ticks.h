// The PC's clock tick: 1193182 / 65536 Hz, about 18.2 a second, counted on the
// monotonic clock from its origin.
#pragma once

#include <cstdint>
#include <ctime>

constexpr std::int64_t TICK_NUMERATOR_NS = 65536LL * 1000000000LL;  // one tick is this / 1193182 ns
constexpr std::int64_t PIT_HZ = 1193182;

std::int64_t tick_at(const timespec& t);
timespec tick_start(std::int64_t tick);
// The moment at which the tick counter will have changed n times from now.
timespec tick_deadline(int n);
