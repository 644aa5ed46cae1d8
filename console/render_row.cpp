#include "console/render_row.h"

#include "console/cp932.h"

std::vector<glyph> render_row(const cell* cells, int (*width_of)(wchar_t)) {
    std::vector<glyph> glyphs;
    glyphs.reserve(SCREEN_COLS);
    for (int col = 0; col < SCREEN_COLS;) {
        const cell& c = cells[col];
        if (is_lead_byte(c.ch) && col + 1 < SCREEN_COLS) {
            const wchar_t wc = cp932_to_wide(c.ch, cells[col + 1].ch);
            if (wc != 0) {
                const int width = width_of(wc);
                if (width == 2) {
                    glyphs.push_back({col, wc, 2, c.attr});
                } else {
                    glyphs.push_back({col, width == 1 ? wc : L'?', 1, c.attr});
                    glyphs.push_back({col + 1, width == 1 ? L' ' : L'?', 1, c.attr});
                }
                col += 2;
                continue;
            }
        }
        const wchar_t wc = cp932_to_wide(c.ch);
        glyphs.push_back({col, wc != 0 && width_of(wc) == 1 ? wc : L'?', 1, c.attr});
        ++col;
    }
    return glyphs;
}
