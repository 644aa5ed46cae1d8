// The values cell entry stored, for u to take back and Ctrl-R to store again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Field f of entry r changed from the bytes before to the bytes after: every
// byte of the field, so that taking it back restores a name's tail too.
struct stored_change {
    int field, entry;
    std::string before, after;
};

// changes[0 .. in_place) are in the tables; the rest were taken back.
struct undo_history {
    std::vector<stored_change> changes;
    std::size_t in_place = 0;
};

// Forgets every change: the tables as they are now are where undo stops.
void forget_changes(undo_history& undo);
// Notes that field f of entry r was just stored over the bytes it held before.
// What was taken back can no longer be stored again. A store that changed no
// byte is no change.
void note_change(undo_history& undo, int f, int r, std::string before);
// Takes back the latest change still in place, or stores again the latest one
// taken back, through the store rule. Returns that change, or nullptr where
// there is none; only the tables and the history change.
const stored_change* undo_change(undo_history& undo);
const stored_change* redo_change(undo_history& undo);
