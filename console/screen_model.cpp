/*
 * Edits the screen's cell grid in memory and flags the rows each edit changes, leaving a backend
 * to show them. model_reset has to come first, since it sizes the cells and row flags that the
 * rest index into. Writing changes only bytes and painting only attributes, while blanking sets
 * both. Nothing here lowers a flag again.
 */
#include "console/screen_model.h"

#include <algorithm>

void model_touch_rows(screen_model& m, int first, int last) {
    last = std::min(last + 1, m.rows - 1);
    for (int r = first; r <= last; ++r) m.dirty_rows[r] = true;
}

static void blank_row(screen_model& m, int r) {
    std::fill_n(m.row(r), SCREEN_COLS, cell{' ', BLANK_ATTR});
    model_touch_rows(m, r, r);
}

void model_reset(screen_model& m, int rows) {
    m.rows = rows;
    m.cells.assign(static_cast<std::size_t>(rows) * SCREEN_COLS, cell{' ', INITIAL_ATTR});
    m.dirty_rows.assign(rows, true);
    m.caret_col = m.caret_row = 0;
    m.cursor_visible = true;
}

static void next_row(screen_model& m) {
    if (m.caret_row + 1 < m.rows) {
        ++m.caret_row;
    } else {
        model_scroll_up(m, 0, m.rows - 1);
    }
}

void model_write(screen_model& m, std::string_view bytes) {
    int touched = -1;  // a row is marked once, not for each of its bytes
    for (const char c : bytes) {
        if (c == '\n') {
            m.caret_col = 0;
            next_row(m);
        } else if (c == '\r') {
            m.caret_col = 0;
        } else {
            m.row(m.caret_row)[m.caret_col].ch = static_cast<unsigned char>(c);
            // After a scroll the caret keeps the last row's number, so this skips marking it;
            // model_scroll_up has already marked the whole screen.
            if (m.caret_row != touched) model_touch_rows(m, m.caret_row, m.caret_row);
            touched = m.caret_row;
            // The wrap comes with the 80th byte itself, so filling the last row scrolls at once.
            if (++m.caret_col == SCREEN_COLS) {
                m.caret_col = 0;
                next_row(m);
            }
        }
    }
}

void model_scroll_up(screen_model& m, int top, int bottom) {
    if (top > bottom) return;
    // With top equal to bottom the range is empty and the row is just blanked.
    std::copy(m.row(top + 1), m.row(bottom) + SCREEN_COLS, m.row(top));
    model_touch_rows(m, top, bottom);
    blank_row(m, bottom);
}

void model_scroll_down(screen_model& m, int top, int bottom) {
    if (top > bottom) return;
    // Copied from the end, because the destination overlaps the rows still to be read.
    std::copy_backward(m.row(top), m.row(bottom), m.row(bottom) + SCREEN_COLS);
    model_touch_rows(m, top, bottom);
    blank_row(m, top);
}

void model_paint(screen_model& m, int col, int row, int count, std::uint8_t attr) {
    const int start = row * SCREEN_COLS + col;
    // Cells off the screen are cut, not shifted: col 78, row 2, count 5 gives 238 to 243, touching
    // rows 2 and 3.
    const int first = std::max(start, 0), end = std::min(start + count, m.rows * SCREEN_COLS);
    if (first >= end) return;
    for (int at = first; at < end; ++at) m.cells[at].attr = attr;
    // The rows once, not for each cell: a frame paints some two thousand.
    model_touch_rows(m, first / SCREEN_COLS, (end - 1) / SCREEN_COLS);
}

void model_clear(screen_model& m, int bottom) {
    for (int r = 0; r <= bottom; ++r) blank_row(m, r);
}

std::string model_row_text(const screen_model& m, int r) {
    std::string text(SCREEN_COLS, ' ');
    std::transform(m.row(r), m.row(r) + SCREEN_COLS, text.begin(),
                   [](const cell& c) { return static_cast<char>(c.ch); });
    return text;
}
