// Milliseconds of the system's monotonic clock, which no change of the date
// moves: what the waits of the terminal and the page count in.
#pragma once

#include <cstdint>

std::int64_t monotonic_ms();
