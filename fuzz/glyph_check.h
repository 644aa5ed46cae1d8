// What a terminal is given for a row of cells.
#pragma once

#include "console/render_row.h"

// Checks that the glyphs render_row makes for row r cover the 80 columns in
// order with every byte in its own column; that each glyph takes as many
// columns as the terminal gives it, which also rules out control characters;
// that each shows the character of its bytes, '?' or a blank; that a character
// has the attribute of its first byte; and that a second byte at the start of
// the row whose first byte ends the row above shows as '?'.
void check_glyphs(const screen_model& m, int r, int (*width_of)(wchar_t));
