// Turns any two rows of cells into terminal glyphs. The first byte picks how
// the terminal counts columns; the next 160 are the cells' bytes, row by row,
// and the 160 after them their attributes (a blank in attribute 0x03 where the
// input ends).
#include <clocale>
#include <cstddef>
#include <cstdint>

#include "console/render_row.h"
#include "fuzz/glyph_check.h"
#include "text/terminal_locale.h"

namespace {

constexpr std::size_t ROWS = 2;
constexpr std::size_t CELLS = ROWS * SCREEN_COLS;

// A terminal without wide characters: all it can show takes one column.
int narrow_width(wchar_t wc) { return terminal_width(wc) < 1 ? -1 : 1; }

// A terminal that counts columns its own way: ASCII as usual, everything else
// unshowable, one column or two by a hash of the character.
int odd_width(wchar_t wc) {
    if (wc < 0x80) return terminal_width(wc);
    static constexpr int widths[] = {-1, 0, 1, 2};
    return widths[(static_cast<unsigned>(wc) * 2654435761U) >> 30];
}

int (*const terminals[])(wchar_t) = {terminal_width, narrow_width, odd_width};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    int (*const width_of)(wchar_t) = terminals[data[0] % std::size(terminals)];
    screen_model m;
    model_reset(m, ROWS);
    for (std::size_t i = 0; i < CELLS; ++i) {
        m.cells[i].ch = 1 + i < size ? data[1 + i] : ' ';
        m.cells[i].attr = 1 + CELLS + i < size ? data[1 + CELLS + i] : BLANK_ATTR;
    }
    for (int r = 0; r < static_cast<int>(ROWS); ++r) check_glyphs(m, r, width_of);
    return 0;
}
