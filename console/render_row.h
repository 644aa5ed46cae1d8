// How one row of byte cells looks on a terminal that does not speak code page 932.
#pragma once

#include <cstdint>
#include <vector>

#include "console/screen_model.h"

struct glyph {
    int col;     // first column it covers
    wchar_t wc;  // what the terminal draws there
    int width;   // columns the terminal gives wc: 1 or 2
    std::uint8_t attr;
};

// The glyphs that show row r of the model, one column per byte: a two-byte
// character takes its two columns (a character the terminal draws one column
// wide is followed by a blank glyph; one it cannot show at all, or a first and
// second byte that code page 932 gives no character, is two '?'); any other
// byte that is not part of a valid character, and every control byte, shows as
// one '?'. A character split by the end of a row, its first byte in the last
// column and its second at the start of the next row, shows as '?' on each.
// A character takes the attribute of its first byte. `width_of` is the
// terminal's column count for a character (wcwidth), below 1 for one it cannot show.
std::vector<glyph> render_row(const screen_model& m, int r, int (*width_of)(wchar_t));
