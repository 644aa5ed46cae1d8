#include "console/render_row.h"

#include "console/cp932.h"

std::vector<glyph> render_row(const cell* cells, int (*width_of)(wchar_t)) {
    std::vector<glyph> glyphs;
    glyphs.reserve(SCREEN_COLS);
    for (int col = 0; col < SCREEN_COLS;) {
        const cell& c = cells[col];
        // A first and a second byte stay one character even where code page 932
        // assigns them none: taking the second as the start of another would put
        // the rest of the text out of step, and could join its last byte to the
        // separator after it.
        if (is_lead_byte(c.ch) && col + 1 < SCREEN_COLS && is_trail_byte(cells[col + 1].ch)) {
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
