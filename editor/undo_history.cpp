/*
 * Keeps the stored changes in one list, split by a count into those in the tables and those taken
 * back. Undo and redo move the count by one and write back the before or after bytes.
 */
#include "editor/undo_history.h"

#include <vector>

#include "data/fields.h"

namespace {
std::vector<stored_change> changes;
std::size_t in_place = 0;  // changes[0 .. in_place) are in the tables; the rest were taken back
}  // namespace

void forget_changes() {
    changes.clear();
    in_place = 0;
}

void note_change(int f, int r, std::string before) {
    std::string after(field_image(f, r));
    if (after == before) return;
    changes.resize(in_place);
    changes.push_back({f, r, std::move(before), std::move(after)});
    in_place = changes.size();
}

const stored_change* undo_change() {
    if (in_place == 0) return nullptr;
    const stored_change& c = changes[--in_place];
    store_field_image(c.field, c.entry, c.before);
    // Points into changes, so it holds only until the next note_change or forget_changes.
    return &c;
}

const stored_change* redo_change() {
    if (in_place == changes.size()) return nullptr;
    const stored_change& c = changes[in_place++];
    store_field_image(c.field, c.entry, c.after);
    return &c;
}
