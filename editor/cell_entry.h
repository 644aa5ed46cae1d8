// Typing a new value into the selected field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "editor/editor_state.h"

// Columns of the prompt row blanked before a prompt and after a cancel, and after a stored value.
constexpr int PROMPT_BLANK = 30;
constexpr int STORED_BLANK = 36;

// A value that fits its field: a name's bytes, or a number.
struct cell_value {
    std::string name;
    std::int16_t number = 0;
};

// Asks on the prompt row for a new name or number for the selected field of
// the selected entry, until one fits or "/" cancels, and blanks the prompt row
// after: the value to store, or none where the entry was given up. The state's
// view is read anew for each prompt and blank, as a resize while typing moves
// its prompt row.
std::optional<cell_value> ask_cell_value(const editor_state& state);
