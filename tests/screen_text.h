// Helpers for reading the screen model in tests, in UTF-8.
#pragma once

#include <string>

#include "console/screen_model.h"
#include "data/fields.h"

// The bytes of a row of the model, columns first..last.
std::string row_bytes(const screen_model& m, int row, int first = 0, int last = SCREEN_COLS - 1);
// The screen column of field f's marker, the first of its cell.
int marker(int f);
// The bytes of field f's cell on a table row, the marker's column first.
std::string cell_bytes(const screen_model& m, int row, int f);
// The bytes of a table row from its entry number through field f's cell.
std::string row_through(const screen_model& m, int row, int f);
// The same, converted from code page 932 to UTF-8 for readable comparisons.
std::string row_utf8(const screen_model& m, int row, int first = 0, int last = SCREEN_COLS - 1);
// The last row as the status line must leave it: the text, given in UTF-8,
// in code page 932 and blank-padded to the row's width.
std::string status_row(const std::string& utf8_text);
// The status line's keys for the table.
extern const std::string STATUS_KEYS;
// Code page 932 text converted to UTF-8.
std::string utf8(const std::string& cp932_bytes);
