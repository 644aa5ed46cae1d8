// The PC text screen as bytes: 80 columns of one byte and one colour attribute
// each. The editor writes here; a backend shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int SCREEN_COLS = 80;
constexpr std::uint8_t BLANK_ATTR = 0x03;    // cyan on black
constexpr std::uint8_t INITIAL_ATTR = 0x07;  // the PC's grey on black before anything is blanked
constexpr std::uint8_t CHANGED_ATTR = 0x0E;  // bright yellow on black: bold where a terminal has no colours
constexpr std::uint8_t TYPED_ATTR = 0x30;    // black on cyan, the blank cells' reversed: reverse video without colours

struct cell {
    unsigned char ch;
    std::uint8_t attr;
    bool operator==(const cell&) const = default;
};

struct screen_model {
    int rows = 0;
    std::vector<cell> cells;       // rows * SCREEN_COLS, row by row
    std::vector<bool> dirty_rows;  // rows changed since the backend last showed them
    // The text cursor, where the next text goes; not the table screen's selection.
    int caret_col = 0;
    int caret_row = 0;
    bool cursor_visible = true;

    cell* row(int r) { return cells.data() + static_cast<std::size_t>(r) * SCREEN_COLS; }
    const cell* row(int r) const { return cells.data() + static_cast<std::size_t>(r) * SCREEN_COLS; }
};

void model_reset(screen_model& m, int rows);
// Marks rows first..last as changed, for the backend to show again, and the row
// after them, whose first column may finish a character begun in their last.
void model_touch_rows(screen_model& m, int first, int last);
// Writes text at the cursor by the PC's rules: one byte a column, wrapping after
// column 79, '\n' to the next row's start, '\r' to this row's start; attributes stay.
// Past the last row the whole screen moves up a line, as the PC's text output does.
void model_write(screen_model& m, std::string_view bytes);
// Moves rows top..bottom up (or down) one line; the freed row is blanked.
void model_scroll_up(screen_model& m, int top, int bottom);
void model_scroll_down(screen_model& m, int top, int bottom);
// Gives count cells from (col, row) on the attribute, wrapping as text does,
// up to the last row.
void model_paint(screen_model& m, int col, int row, int count, std::uint8_t attr);
// Blanks rows 0..bottom.
void model_clear(screen_model& m, int bottom);
// The bytes of one row.
std::string model_row_text(const screen_model& m, int r);
