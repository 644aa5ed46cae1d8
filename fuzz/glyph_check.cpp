#include "fuzz/glyph_check.h"

#include "fuzz/fuzz_check.h"
#include "text/cp932.h"

namespace {

bool shows_its_bytes(const cell* cells, const glyph& g) {
    if (g.wc == L'?' || g.wc == L' ') return true;
    if (g.wc == cp932_to_wide(cells[g.col].ch)) return true;
    return g.col + 1 < SCREEN_COLS && g.wc == cp932_to_wide(cells[g.col].ch, cells[g.col + 1].ch);
}

// Whether the bytes at col and col + 1 are a first and a second byte, which go together.
bool pair_at(const cell* cells, int col) {
    return col + 1 < SCREEN_COLS && starts_pair(cells[col].ch, cells[col + 1].ch);
}

// Whether row r begins with the second byte of a character whose first byte
// stands alone in the last column of the row above, read from its start.
bool continues_split_character(const screen_model& m, int r) {
    if (r == 0 || !is_trail_byte(m.row(r)[0].ch)) return false;
    const cell* above = m.row(r - 1);
    int col = 0;
    while (col < SCREEN_COLS - 1) col += pair_at(above, col) ? 2 : 1;
    return col == SCREEN_COLS - 1 && is_lead_byte(above[col].ch);
}

}  // namespace

void check_glyphs(const screen_model& m, int r, int (*width_of)(wchar_t)) {
    const cell* cells = m.row(r);
    const std::vector<glyph> glyphs = render_row(m, r, width_of);
    const bool split = continues_split_character(m, r);
    FUZZ_CHECK(!split || (glyphs.front().wc == L'?' && glyphs.front().width == 1),
               "the second half of a character split by the row's end shows as U+%04X",
               static_cast<unsigned>(glyphs.front().wc));
    int col = 0;
    bool second_half = false;  // the glyph for the second byte of a two-byte character shown in one column
    for (const glyph& g : glyphs) {
        FUZZ_CHECK(g.col == col, "a glyph at column %d where column %d was due", g.col, col);
        FUZZ_CHECK(g.width == 1 || g.width == 2, "a glyph %d columns wide at column %d", g.width, col);
        FUZZ_CHECK(col + g.width <= SCREEN_COLS, "a glyph past column 79");
        FUZZ_CHECK(width_of(g.wc) == g.width, "U+%04X at column %d is %d wide on the terminal, %d in the row",
                   static_cast<unsigned>(g.wc), col, width_of(g.wc), g.width);
        // A character takes the attribute of its first byte.
        FUZZ_CHECK(g.attr == cells[second_half ? col - 1 : col].attr, "column %d has another attribute", col);
        FUZZ_CHECK(shows_its_bytes(cells, g), "U+%04X at column %d is not what its bytes hold",
                   static_cast<unsigned>(g.wc), col);
        second_half = !second_half && g.width == 1 && pair_at(cells, col) && !(split && col == 0);
        col += g.width;
    }
    FUZZ_CHECK(col == SCREEN_COLS, "the glyphs cover %d columns", col);
}
