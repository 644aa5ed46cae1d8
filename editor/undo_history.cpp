/*
 * Keeps one list of changes and moves in_place along it: undo writes the before bytes, redo the
 * after bytes.
 */
#include "editor/undo_history.h"

#include "data/fields.h"

void forget_changes(undo_history& undo) { undo = {}; }

void note_change(undo_history& undo, int f, int r, std::string before) {
    // Read from the table, so the store must come before this call.
    std::string after(field_image(f, r));
    if (after == before) return;
    undo.changes.resize(undo.in_place);
    undo.changes.push_back({f, r, std::move(before), std::move(after)});
    undo.in_place = undo.changes.size();
}

const stored_change* undo_change(undo_history& undo) {
    if (undo.in_place == 0) return nullptr;
    const stored_change& c = undo.changes[--undo.in_place];
    store_field_image(c.field, c.entry, c.before);
    // The pointer holds only until note_change or forget_changes alters the list.
    return &c;
}

const stored_change* redo_change(undo_history& undo) {
    if (undo.in_place == undo.changes.size()) return nullptr;
    const stored_change& c = undo.changes[undo.in_place++];
    store_field_image(c.field, c.entry, c.after);
    return &c;
}
