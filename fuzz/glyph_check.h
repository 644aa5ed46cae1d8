// What a terminal is given for a row of cells.
#pragma once

#include <vector>

#include "console/render_row.h"

// Checks that glyphs, made by render_row(cells, width_of), cover the 80
// columns in order with every byte in its own column; that each glyph takes as
// many columns as the terminal gives it, which also rules out control
// characters; that each shows the character of its bytes, '?' or a blank; and
// that a character has the attribute of its first byte.
void check_glyphs(const cell* cells, const std::vector<glyph>& glyphs, int (*width_of)(wchar_t));
