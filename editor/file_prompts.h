// The save and the load as the table screen holds them with the user, on the
// prompt row: the question before a file is replaced or changes are dropped,
// and what came of it.
#pragma once

#include <functional>
#include <string>

#include "editor/editor_state.h"

// Saves both tables to the data file, asking first on row before an existing
// one is replaced; where another program changed the file since it was loaded
// or saved, the question says so instead, and No leaves that program's file.
// redraw runs once the outcome is on the screen, before it is held there.
void save_data(editor_state& state, int row, const std::function<void()>& redraw = {});
// What blanks the question and the messages of the last save_data from the
// prompt row's start: the columns of the question it asks (19 ideographic
// spaces for rida.ini), or of the longer one where a file changed meanwhile.
std::string save_blank(const editor_state& state);

// Offers back the newest emergency copy of the data file that counts
// (kept_copies.h), asking on row: 1 takes its values into the table as
// unsaved changes, 2 or Esc leaves it. True where the tables changed.
bool offer_kept_copy(editor_state& state, int row);

// Loads the data file into the tables. With unsaved changes it asks first on
// row: 1 drops them, 2 or Esc keeps the table. A file that cannot be read
// changes nothing, and row says why until another message takes its place.
// True where the tables were loaded; undo starts from them.
bool load_after_asking(editor_state& state, int row);
