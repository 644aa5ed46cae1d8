// The emergency copies of the data file, found again as the table screen
// starts and after l: the newest one that counts is offered back, and the
// status line names it until a save (or, left where it is, a load).
#pragma once

#include <string>

#include "data/kept_file.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "editor/emergency_copy.h"
#include "editor/undo_history.h"

enum class kept_copy { none, taken, left };

// The copy found, and what became of it: the status line names it, as
// answered, until a save (or, left where it is, a load).
struct kept_copy_found {
    kept_copy state = kept_copy::none;
    copy_name where;
    kept_file file;
    scenario_image before{};  // the tables as the copy found them, when it was taken
};

// What the search found: the newest copy that counts, named as the line that
// wrote it named it (UTF-8), and how many count; none where count is 0.
struct found_copy {
    std::string shown;
    int count = 0;
};
// Looks for the data file's copies in every place the emergency copy goes,
// under each of its numbered names, where the data file exists. A copy counts
// where it is the user's own regular file of an image's size, found without
// following a link, newer than the data file and not what it holds; nothing
// else is opened, let alone read. found holds the newest (or none).
found_copy find_kept_copies(kept_copy_found& found, const table_file& file);

// Takes the copy found into the table: the tables start from the data file
// (or the built-in scenario, where it cannot be read), and every field where
// the copy differs is stored as a change that u takes back (undo starts
// there); bytes that no field shows go in as they are.
void take_kept_copy(kept_copy_found& found, undo_history& undo, table_file& file);
// Leaves the copy found where it is, named on the status line.
void leave_kept_copy(kept_copy_found& found);

// A save of the tables was done: a copy taken is removed (that one, and only
// where the table still holds some of what it brought), and none is named.
void kept_copy_saved(kept_copy_found& found);
// The table was loaded again: no copy is named.
void forget_kept_copy(kept_copy_found& found);
