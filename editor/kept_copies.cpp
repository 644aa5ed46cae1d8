#include "editor/kept_copies.h"

#include "data/data_file.h"
#include "data/fields.h"
#include "data/file_write.h"
#include "data/table_origin.h"

namespace {

bool counts(const kept_file& copy, const file_stamp& data) {
    // A file the user may not read has no head to compare: the copy may hold what it does not.
    return copy.modified > data.modified && (!data.head_read || copy.bytes != data.head);
}

}  // namespace

found_copy find_kept_copies(kept_copy_found& found, const table_file& file) {
    found = {};
    // Without a data file nothing is looked for: a plain start in a folder of
    // its own costs no search.
    file_stamp data;
    if (!stamp_file(file.name, data)) return {};
    int count = 0;
    visit_emergency_copy_names([&](const copy_name& name) {
        kept_file copy;
        if (!read_kept_file(name.folder.c_str(), name.name.c_str(), IMAGE_SIZE, copy) || !counts(copy, data)) {
            return;
        }
        ++count;
        if (count == 1 || copy.modified > found.file.modified) {
            found.where = name;
            found.file = std::move(copy);
        }
    });
    if (count == 0) return {};
    found.state = kept_copy::left;  // until the answer takes it
    return {found.where.shown, count};
}

void take_kept_copy(kept_copy_found& found, undo_history& undo, table_file& file) {
    if (file.source != table_source::data_file) {
        scenario_image image;
        file_stamp seen;
        if (read_data_file(file, image, seen).ok()) use_data_file_image(file, image, seen);
    }
    forget_changes(undo);  // undo goes back to the file, as the table starts on it
    found.before = tables_scenario();
    const scenario_image copy = image_from(found.file.bytes);
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        for (int f = 0; f < FIELD_COUNT; ++f) {
            const std::string_view value = field_image(f, r, copy);
            if (value == field_image(f, r)) continue;
            std::string before(field_image(f, r));
            store_field_image(f, r, value);
            note_change(undo, f, r, std::move(before));
        }
    }
    if (!tables_hold(copy)) set_tables(copy);
    found.state = kept_copy::taken;
}

void leave_kept_copy(kept_copy_found& found) { found.state = kept_copy::left; }

void kept_copy_saved(kept_copy_found& found) {
    // Every value it brought taken back: the copy is all that still holds them.
    if (found.state == kept_copy::taken && !tables_hold(found.before)) {
        remove_kept_file(found.where.folder.c_str(), found.where.name.c_str(), found.file);
    }
    found = {};
}

void forget_kept_copy(kept_copy_found& found) { found = {}; }
