#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "console/cp932.h"
#include "console/render_row.h"

namespace {

int terminal_width(wchar_t wc) { return wcwidth(wc); }

// What a terminal shows for a row of bytes: each glyph's text, with the
// columns it covers, so that misalignment shows up as a wrong column.
std::wstring shown(const std::string& bytes) {
    cell cells[SCREEN_COLS];
    for (int i = 0; i < SCREEN_COLS; ++i) {
        cells[i] = {static_cast<unsigned char>(i < static_cast<int>(bytes.size()) ? bytes[i] : ' '), BLANK_ATTR};
    }
    std::wstring out;
    int col = 0;
    for (const glyph& g : render_row(cells, terminal_width)) {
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
        {cp932("Α┌"), L"Α ┌"},              // one-column characters are padded to two
        {"\xB1\xDD", L"ｱﾝ"},                  // half-width katakana: one byte, one column
        {std::string("a\x1b[2Jb\x07\x7f", 8), L"a?[2Jb??"},
        {std::string("\x80\xA0\xFD\xFF", 4), L"????"},
        {"\x81\x20x", L"? x"},                // a lead byte without a trail byte
        {"\x88\x7f", L"??"},                  // nor with an invalid one
        {std::string(79, 'x') + "\x88", std::wstring(79, L'x') + L"?"},  // a lead byte in the last column
        {"\x82\xA0\x82", L"あ|?"},
        {"\xEA\xEA\xEA\xEA|", L"????|"},   // pairs without a character stay pairs: 0xEA 0x7C would be one
    };
    for (const render_case& c : cases) EXPECT_EQ(shown(c.bytes), c.expected);
}

TEST(RenderRow, CharacterTakesTheAttributeOfItsFirstByte) {
    cell cells[SCREEN_COLS];
    for (cell& c : cells) c = {' ', BLANK_ATTR};
    cells[0] = {0x88, 0x1E};
    cells[1] = {0x9F, BLANK_ATTR};
    const auto glyphs = render_row(cells, terminal_width);
    EXPECT_EQ(glyphs[0].wc, L'亜');
    EXPECT_EQ(glyphs[0].attr, 0x1E);
    EXPECT_EQ(glyphs[1].col, 2);
}

}  // namespace
