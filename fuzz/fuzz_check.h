// Invariants of the fuzz targets: a broken one says which and aborts, so that
// libFuzzer keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                        \
    do {                                                  \
        if (!(condition)) {                               \
            std::fprintf(stderr, "broken: " __VA_ARGS__); \
            std::fputc('\n', stderr);                     \
            std::abort();                                 \
        }                                                 \
    } while (0)
