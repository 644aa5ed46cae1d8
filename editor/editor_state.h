// The table screen's state: one value, which the program owns and the screen
// hands to what reads or changes it. Nothing of it is global.
#pragma once

#include <cstddef>

#include "data/table_origin.h"
#include "editor/kept_copies.h"
#include "editor/table_view.h"
#include "editor/undo_history.h"

struct editor_state {
    table_file file;  // the data file, where the tables came from, the last save
    table_view view;
    undo_history undo;     // the values typed since the tables were set up, loaded or a copy taken
    kept_copy_found kept;  // the emergency copy offered back
    // Whether a data file stands beside the built-in table, as last looked up
    // (look_for_data_file): the status line says so.
    bool file_beside = false;
    // The columns of the changed-file question where the last save asked it,
    // which its message and the blank after it cover as they cover the
    // overwrite question.
    std::size_t asked_columns = 0;
    // Whether the last leave took the Esc alone, asking nothing: what came
    // after it may be the rest of a paste that began with it.
    bool left_unasked = false;
};
