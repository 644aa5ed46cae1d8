// The table screen: title, header, one row per province and its daimyo, the
// '>' marker on the selected field, and the key loop.
#pragma once

#include <string>
#include <vector>

#include "console/key_word.h"
#include "editor/editor_state.h"
#include "editor/table_view.h"

// Entry i's row where the view shows it, and every row in view under the title.
void draw_row(const editor_state& state, int i);
void draw_table(const editor_state& state);
// Types a new value into the selected field: asks for it on the prompt row
// with the cell marked, stores it, notes it for undo and draws the row again.
void edit_cell(editor_state& state);
// Sets up the screen on state, runs the key loop until Esc, and blanks the
// screen again; state holds what the loop left. True where Esc left without a
// question, at once.
bool run_table_screen(editor_state& state);
// What the pointer at a screen cell points at: a field of an entry, an entry
// alone (its number), a field alone (its heading), or nothing (-1 for both).
struct pointed_cell {
    int entry = -1, field = -1;
    bool operator==(const pointed_cell&) const = default;
};
pointed_cell cell_at(const table_view& view, int col, int row);

// The keys of the table, as the help lists them.
std::vector<key_help> table_key_help();

// The fixed texts, in code page 932.
const std::string& title_text();
std::string header_text();
