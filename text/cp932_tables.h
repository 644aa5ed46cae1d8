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
// The pair at an index, as lead * 0x100 + trail.
constexpr std::uint16_t cp932_pair_at(std::size_t index) {
    const std::size_t row = index / CP932_TRAIL_COUNT, first_rows = 0x9F - 0x81 + 1;
    const std::size_t lead = row < first_rows ? 0x81 + row : 0xE0 + (row - first_rows);
    return static_cast<std::uint16_t>(lead * 0x100 + 0x40 + index % CP932_TRAIL_COUNT);
}

// The Unicode form of each pair, by cp932_pair_index, 0 where the pair forms none.
extern const char16_t cp932_pair_to_unicode[CP932_LEAD_COUNT * CP932_TRAIL_COUNT];

// Every code point below 0x10000 that has a form, in two tables, each in
// ascending order. Nearly all are a pair that reads back as the same code
// point: those are kept as the pair's index alone, the pair table giving the
// code point to look them up by (half the room, in the program and the page).
extern const std::span<const std::uint16_t> cp932_pairs_by_unicode;
// One character's code page 932 form: a single byte as itself, a pair as
// lead * 0x100 + trail.
struct cp932_from_unicode {
    char16_t unicode;
    std::uint16_t bytes;
};
// The others as they are: single bytes, and the pairs that read back as
// another code point (U+00A2 is written as 0x8191, which reads as U+FFE0).
extern const std::span<const cp932_from_unicode> cp932_other_forms;

// The code points that iconv passes over without a word, writing nothing (the
// Unicode tags): text with them converts as if they were not there.
struct cp932_code_point_range {
    char32_t first, last;
};
extern const std::span<const cp932_code_point_range> cp932_unicode_passed_over;
