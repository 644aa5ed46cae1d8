// A number's decimal digits, written without the C library: for signal
// handlers, which may call nothing that is not async-signal-safe.
#pragma once

#include <cstddef>

constexpr std::size_t MAX_DECIMAL_DIGITS = 10;  // of any 32-bit unsigned number

// Writes n's digits at out, with no terminator, and returns how many it wrote.
constexpr std::size_t write_decimal(unsigned n, char* out) {
    std::size_t count = 0;
    for (unsigned rest = n; count == 0 || rest > 0; rest /= 10) ++count;
    for (std::size_t i = count; i > 0; n /= 10) out[--i] = static_cast<char>('0' + n % 10);
    return count;
}
