// The status line on the screen's last row, which the table's layout leaves
// free: where the table came from, whether it holds unsaved changes, and the
// keys of the table or, while a value is typed, the rule of its field.
#pragma once

#include <string>

#include "console/screen_model.h"
#include "data/fields.h"

// Its widest text: the last column stays free, since text written there from
// the last row would move the whole screen up.
constexpr int STATUS_WIDTH = SCREEN_COLS - 1;

// The text, in code page 932: for the table, or while a value of field is typed.
std::string status_text(const field_def* typing = nullptr);
// Writes the text on the last row, blank-padded, where the row does not show
// it already; the cursor stays where it was.
void show_status(const field_def* typing = nullptr);
