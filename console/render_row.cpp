#include "console/render_row.h"

#include "text/cp932.h"

namespace {

// Whether the last column of a row holds the first byte of a character, not
// the second byte of one that began in the column before.
bool ends_in_first_half(const cell* cells) {
    int col = 0;
    while (col < SCREEN_COLS - 1) col += starts_pair(cells[col].ch, cells[col + 1].ch) ? 2 : 1;
    return col == SCREEN_COLS - 1 && is_lead_byte(cells[col].ch);
}

}  // namespace

std::vector<glyph> render_row(const screen_model& m, int r, int (*width_of)(wchar_t)) {
    const cell* cells = m.row(r);
    std::vector<glyph> glyphs;
    glyphs.reserve(SCREEN_COLS);
    int col = 0;
    // Text runs on from the end of the row above, so a character may have its
    // second byte here; alone, that byte would show as some other character.
    if (r > 0 && is_trail_byte(cells[0].ch) && ends_in_first_half(m.row(r - 1))) {
        glyphs.push_back({0, L'?', 1, cells[0].attr});
        col = 1;
    }
    while (col < SCREEN_COLS) {
        const cell& c = cells[col];
        // A first and a second byte stay one character even where code page 932
        // assigns them none: taking the second as the start of another would put
        // the rest of the text out of step, and could join its last byte to the
        // separator after it.
        if (col + 1 < SCREEN_COLS && starts_pair(c.ch, cells[col + 1].ch)) {
            const wchar_t wc = cp932_to_wide(c.ch, cells[col + 1].ch);
            const int width = wc != 0 ? width_of(wc) : 0;
            if (width == 2) {
                glyphs.push_back({col, wc, 2, c.attr});
            } else {
                glyphs.push_back({col, width == 1 ? wc : L'?', 1, c.attr});
                glyphs.push_back({col + 1, width == 1 ? L' ' : L'?', 1, c.attr});
            }
            col += 2;
            continue;
        }
        const wchar_t wc = cp932_to_wide(c.ch);
        glyphs.push_back({col, wc != 0 && width_of(wc) == 1 ? wc : L'?', 1, c.attr});
        ++col;
    }
    return glyphs;
}
