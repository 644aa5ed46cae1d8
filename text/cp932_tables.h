// Code page 932 as tables, made from the system's iconv when the program is
// built (tools/cp932_table_gen.cpp), so that a start opens no conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "text/cp932.h"

// The pairs a row by lead byte, 0x81 to 0x9F and then 0xE0 to 0xFC, and in each
// row a column by trail byte from 0x40 to 0xFC (that of 0x7F stays empty).
constexpr std::size_t CP932_LEAD_COUNT = 0x9F - 0x81 + 1 + 0xFC - 0xE0 + 1;
constexpr std::size_t CP932_TRAIL_COUNT = 0xFC - 0x40 + 1;

constexpr std::size_t cp932_pair_index(unsigned char lead, unsigned char trail) {
    const std::size_t row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
    return row * CP932_TRAIL_COUNT + (trail - 0x40);
}

// The Unicode form of each pair, by cp932_pair_index, 0 where the pair forms none.
extern const char16_t cp932_pair_to_unicode[CP932_LEAD_COUNT * CP932_TRAIL_COUNT];

// One character's code page 932 form: a single byte as itself, a pair as
// lead * 0x100 + trail.
struct cp932_from_unicode {
    char16_t unicode;
    std::uint16_t bytes;
};
// Every code point below 0x10000 that has a form, in ascending order.
extern const std::span<const cp932_from_unicode> cp932_unicode_to_bytes;

// The code points that iconv passes over without a word, writing nothing (the
// Unicode tags): text with them converts as if they were not there.
struct cp932_code_point_range {
    char32_t first, last;
};
extern const std::span<const cp932_code_point_range> cp932_unicode_passed_over;
