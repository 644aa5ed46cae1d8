/*
 * Cuts cells and rows out of the screen model by column, and converts between code page 932 and
 * UTF-8 for comparison.
 */
#include "screen_text.h"

#include "text/cp932.h"

// Both ends are included, so columns 0 to 8 give 9 bytes.
std::string row_bytes(const screen_model& m, int row, int first, int last) {
    return model_row_text(m, row).substr(first, last - first + 1);
}

int marker(int f) { return field_table[f].marker_col; }

// The width counts the marker's column, so a cell of width 4 holds the marker and 3 characters.
std::string cell_bytes(const screen_model& m, int row, int f) {
    return row_bytes(m, row, marker(f), marker(f) + field_table[f].width - 1);
}

std::string row_through(const screen_model& m, int row, int f) {
    return row_bytes(m, row, 0, marker(f) + field_table[f].width - 1);
}

// The tests run in a UTF-8 locale, and on Windows that is the charset anyway.
std::string utf8(const std::string& bytes) { return cp932_to_locale(bytes); }

std::string row_utf8(const screen_model& m, int row, int first, int last) {
    return utf8(row_bytes(m, row, first, last));
}

std::string status_row(const std::string& utf8_text) {
    std::string text = cp932(utf8_text);
    text.resize(SCREEN_COLS, ' ');
    return text;
}

const std::string STATUS_KEYS = "矢印:選択 Space:入力 s:保存 l:読込 Esc:終了";
