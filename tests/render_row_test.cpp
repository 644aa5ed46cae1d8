#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/render_row.h"
#include "text/cp932.h"
#include "text/terminal_locale.h"

namespace {

// A screen holding bytes from its top-left corner, a row of blanks after them.
screen_model screen_of(const std::string& bytes) {
    screen_model m;
    model_reset(m, static_cast<int>(bytes.size()) / SCREEN_COLS + 2);
    model_clear(m, m.rows - 1);
    model_write(m, bytes);
    return m;
}

// What a terminal shows for row r of a screen of bytes: each glyph's text, with
// the columns it covers, so that misalignment shows up as a wrong column.
std::wstring shown(const std::string& bytes, int r = 0) {
    std::wstring out;
    int col = 0;
    for (const glyph& g : render_row(screen_of(bytes), r, terminal_width)) {
        EXPECT_EQ(g.col, col) << "glyph " << static_cast<int>(g.wc);
        col += g.width;
        out += g.wc;
        if (g.width == 2) out += L'|';  // marks the second column of a wide glyph
    }
    EXPECT_EQ(col, SCREEN_COLS);
    out.erase(out.find_last_not_of(L' ') + 1);
    return out;
}

struct render_case {
    std::string bytes;
    std::wstring expected;
};

TEST(RenderRow, EveryByteKeepsItsColumn) {
    const render_case cases[] = {
        {"ab 12|", L"ab 12|"},
        {cp932("奥羽"), L"奥|羽|"},
        {cp932("Α┌"), L"Α ┌"},  // one-column characters are padded to two
        {"\xB1\xDD", L"ｱﾝ"},    // half-width katakana: one byte, one column
        {std::string("a\x1b[2Jb\x07\x7f", 8), L"a?[2Jb??"},
        {std::string("\x80\xA0\xFD\xFF", 4), L"????"},
        {"\x81\x20x", L"? x"},                                           // a lead byte without a trail byte
        {"\x88\x7f", L"??"},                                             // nor with an invalid one
        {std::string(79, 'x') + "\x88", std::wstring(79, L'x') + L"?"},  // a lead byte in the last column
        {"\x82\xA0\x82", L"あ|?"},
        {"\xEA\xEA\xEA\xEA|", L"????|"},  // pairs without a character stay pairs: 0xEA 0x7C would be one
    };
    for (const render_case& c : cases) EXPECT_EQ(shown(c.bytes), c.expected);
}

TEST(RenderRow, CharacterSplitByTheEndOfARowShowsAsTwoQuestionMarks) {
    const std::string split = std::string(79, 'x') + cp932("漢ア");  // 漢's second byte, 0xBF, alone is a kana
    EXPECT_EQ(shown(split, 0), std::wstring(79, L'x') + L"?");
    EXPECT_EQ(shown(split, 1), L"?ア|");
    // The second byte of a character that ends in the last column begins nothing new.
    EXPECT_EQ(shown(std::string(78, 'x') + cp932("漢") + "\xB1", 1), L"ｱ");
    // A first byte in the last column takes nothing that cannot be its second.
    EXPECT_EQ(shown(std::string(79, 'x') + "\x88 \xB1", 1), L" ｱ");
}

TEST(RenderRow, ChangeAtTheEndOfARowShowsTheNextAgain) {
    screen_model m = screen_of(std::string(79, 'x') + cp932("漢"));
    m.dirty_rows.assign(m.rows, false);
    m.caret_col = 79;
    m.caret_row = 0;
    model_write(m, "y");
    EXPECT_EQ(m.dirty_rows, (std::vector<bool>{true, true, false}));
}

TEST(RenderRow, PaintColoursItsCellsAndMarksEachRowTheyReach) {
    struct paint_case {
        int col, row, count;
        std::vector<bool> dirty;  // of a screen of four rows
        int first, last;          // the cells painted, as row * SCREEN_COLS + col
    };
    const paint_case cases[] = {
        {5, 1, 10, {false, true, true, false}, SCREEN_COLS + 5, SCREEN_COLS + 14},
        {75, 0, 10, {true, true, true, false}, 75, SCREEN_COLS + 4},                           // on into the next row
        {-3, 0, 5, {true, true, false, false}, 0, 1},                                          // from before the screen
        {78, 3, 10, {false, false, false, true}, 3 * SCREEN_COLS + 78, 3 * SCREEN_COLS + 79},  // past its end
        {0, 2, 0, {false, false, false, false}, 1, 0},                                         // nothing
    };
    for (const paint_case& c : cases) {
        screen_model m;
        model_reset(m, 4);
        m.dirty_rows.assign(m.rows, false);
        model_paint(m, c.col, c.row, c.count, 0x1E);
        EXPECT_EQ(m.dirty_rows, c.dirty) << c.col << "," << c.row << " " << c.count;
        for (int at = 0; at < m.rows * SCREEN_COLS; ++at) {
            EXPECT_EQ(m.cells[at].attr == 0x1E, at >= c.first && at <= c.last) << at;
        }
    }
}

TEST(RenderRow, CharacterTakesTheAttributeOfItsFirstByte) {
    screen_model m = screen_of("\x88\x9F");
    m.row(0)[0].attr = 0x1E;
    const auto glyphs = render_row(m, 0, terminal_width);
    EXPECT_EQ(glyphs[0].wc, L'亜');
    EXPECT_EQ(glyphs[0].attr, 0x1E);
    EXPECT_EQ(glyphs[1].col, 2);
}

}  // namespace
