/*
 * Splits the screen's rows: 25 rows give prompt_row 23, rows_below_top 20.
 */
#include "editor/table_view.h"

void lay_out_view(table_view& view, int rows) {
    view.prompt_row = static_cast<std::int16_t>(rows - 2);
    view.rows_below_top = static_cast<std::int16_t>(view.prompt_row - 1 - FIRST_TABLE_ROW);
}
