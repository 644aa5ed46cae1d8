// Typing a new value into the selected field.
#pragma once

#include "editor/table_view.h"

// Columns of the prompt row blanked before a prompt and after a cancel, and after a stored value.
constexpr int PROMPT_BLANK = 30;
constexpr int STORED_BLANK = 36;

// Asks on the prompt row for a new name or number for the selected field of
// the selected entry, until one fits or "/" cancels; stores it and redraws the row.
void edit_cell(const table_view& view);
