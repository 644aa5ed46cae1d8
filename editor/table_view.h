// Which entries the table screen shows and which field is selected: one value,
// which the table screen owns and hands to what draws into it.
#pragma once

#include <cstdint>

constexpr int FIRST_TABLE_ROW = 2;  // the screen row of entry view_top, and the top of the scroll window

struct table_view {
    std::int16_t view_top = 0;        // entry shown on FIRST_TABLE_ROW
    std::int16_t rows_below_top = 0;  // the view shows entries view_top .. view_top + rows_below_top
    std::int16_t selected_field = 0;  // selected field index 0-11
    std::int16_t selected_entry = 0;  // selected entry 0-15
    std::int16_t prompt_row = 0;      // the row for every prompt, question and message
    // Whether the selected cell's value is being typed: its row shows it
    // marked, also when drawn again after a resize.
    bool typing = false;
};

// Sets rows_below_top and prompt_row for a screen of that many rows: the prompt row
// is the last but one, for a long line typed there runs on into the last; the
// table fills the rows from FIRST_TABLE_ROW to the one above it.
void lay_out_view(table_view& view, int rows);
