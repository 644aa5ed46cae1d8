#include "data/data_file.h"

#include <cerrno>
#include <string>

#include "data/file_read.h"
#include "data/file_write.h"
#include "data/image_read.h"
#include "data/tables.h"

namespace {

const file_outcome& as_last_save(table_file& file, const file_outcome& outcome) {
    file.last_save = {true, outcome, tables_scenario()};
    return file.last_save.outcome;
}

}  // namespace

file_outcome load_data(table_file& file) {
    scenario_image image;
    file_stamp seen;
    const file_outcome read = read_data_file(file, image, seen);
    if (read.ok()) use_data_file_image(file, image, seen);
    return read;
}

bool names_data_file(const char* name) {
    std::string nothing;
    // With a limit of 0 no content is read: the call only opens the file and checks its kind.
    if (read_file(name, nothing, 0)) return true;
    return errno != ENOENT && errno != ENOTDIR && errno != EINVAL;
}

file_outcome read_data_file(const table_file& file, scenario_image& image, file_stamp& seen) {
    return read_image_file(file.name, image, seen);
}

void use_data_file_image(table_file& file, const scenario_image& image, const file_stamp& seen) {
    set_tables(image);
    set_table_origin(file, table_source::data_file, &seen);
}

bool data_file_changed(const table_file& file) {
    const file_stamp& seen = file.on_disk;
    file_stamp now;
    return seen.known && stamp_file(file.name, now) && stamp_differs(seen, now);
}

file_outcome save_tables(table_file& file, bool over_theirs) {
    // The backup is the file as it was before the session's first save: later
    // saves leave it, so that two saves never push a mod out of both names.
    // Over another program's file, that file becomes the backup, as it did.
    // A save that makes the file replaces nothing, and the next one keeps what it made.
    const old_file old = over_theirs || !file.saved ? old_file::keep : old_file::drop;
    const bool replacing = file_exists(file.name);
    const file_outcome outcome = write_file(file.name, tables_image(), over_theirs ? nullptr : &file.on_disk, old);
    if (replacing && (outcome.ok() || outcome.result == file_result::not_synced)) file.saved = true;
    if (outcome.ok()) set_table_origin(file, table_source::data_file);
    if (outcome.result == file_result::not_synced) note_data_file_written(file, tables_image());
    return as_last_save(file, outcome);
}

file_outcome note_their_file_kept(table_file& file) {
    file_outcome kept{file_result::changed};
    kept.path = file.name;
    return as_last_save(file, kept);
}

const file_outcome* last_save_outcome(const table_file& file) {
    const bool still = file.last_save.made && tables_hold(file.last_save.tables);
    return still ? &file.last_save.outcome : nullptr;
}
