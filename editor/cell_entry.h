// Typing a new value into the selected field.
#pragma once

#include <string_view>

// Columns of the prompt row blanked before a prompt and after a cancel, and after a stored value.
constexpr int PROMPT_BLANK = 30;
constexpr int STORED_BLANK = 36;

// Asks on the prompt row for a new name or number for the selected field of
// the selected entry, until one fits or "/" cancels; stores it and redraws the row.
void edit_cell();

// A typed number: leading white space, an optional sign, then the digits up to
// the first non-digit; 0 where there are none. Full-width digits and signs, as
// an input method types them, count as their ASCII forms. Values beyond the range of any
// field saturate, so they stay out of range instead of wrapping into it.
long entry_number(std::string_view line);
