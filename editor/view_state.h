// Which entries the table screen shows and which field is selected.
#pragma once

#include <cstdint>

constexpr int FIRST_TABLE_ROW = 2;  // the screen row of entry view_top, and the top of the scroll window

extern std::int16_t view_top;    // entry shown on FIRST_TABLE_ROW
extern std::int16_t view_span;   // the view shows entries view_top .. view_top + view_span
extern std::int16_t cursor_col;  // selected field index 0-11
extern std::int16_t cursor_row;  // selected entry 0-15
extern std::int16_t prompt_row;  // the row for every prompt and message, the console's message row

// Sets view_span and prompt_row for a screen of that many rows: the prompt row
// is the last but one, for a long line typed there runs on into the last; the
// table fills the rows from FIRST_TABLE_ROW to the one above it.
void lay_out_view(int rows);
