// The status line on the screen's last row, which the table's layout leaves
// free: where the table came from, whether it holds unsaved changes, and the
// keys of the table or, while a value is typed, the cell and the rule of its
// field.
#pragma once

#include <string>

#include "console/screen_model.h"
#include "data/fields.h"
#include "editor/editor_state.h"
#include "text/messages.h"

// Its widest text: the last column stays free, since text written there from
// the last row would move the whole screen up.
constexpr int STATUS_WIDTH = SCREEN_COLS - 1;

// The value being typed: into field of entry, and why the line typed before
// was refused ("9バイト", "1000", in code page 932), empty until one was.
struct typed_cell {
    int field = 0;
    int entry = 0;
    std::string refused;
};

// The keys the line names at its end on the table, in the key table's order,
// with what each does ("矢印:選択 Space:入力 ..."), in code page 932: made by
// the table screen from its table of keys, the one place that binds them.
std::string table_key_summary();
// The name that line gives the key whose words are does (status_key_load:
// "l"), for a text that names it elsewhere on the line.
std::string table_key_name(msg does);

// The text, in code page 932: for the table, or while a value is typed.
std::string status_text(const editor_state& state, const typed_cell* typing = nullptr);
// Writes the text on the last row, blank-padded, where the row does not show
// it already; the cursor stays where it was.
void show_status(const editor_state& state, const typed_cell* typing = nullptr);

// Looks at the disk again for a data file beside the built-in table, which
// the status line names: the text itself never looks, so that no key waits
// on a slow folder. Called as the screen starts, after a save, on Ctrl-L and
// now and then while no key comes.
void look_for_data_file(editor_state& state);
