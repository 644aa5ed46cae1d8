// Which entries the table screen shows and which field is selected.
#pragma once

#include <cstdint>

extern std::int16_t view_top;   // entry shown on screen row 2
extern std::int16_t view_span;  // the view shows entries view_top .. view_top + view_span
extern std::int16_t cursor_col; // selected field index 0-11
extern std::int16_t cursor_row; // selected entry 0-15
extern std::int16_t prompt_row; // the row for every prompt and message: view_span + 3
