#include "data/data_file.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "data/file_read.h"
#include "data/file_write.h"
#include "data/image_read.h"
#include "data/table_origin.h"
#include "data/tables.h"

namespace {

// The last save's outcome, and the tables it was for.
struct save_report {
    bool made = false;
    file_outcome outcome;
    scenario_image tables{};
};
save_report last_save;

const file_outcome& as_last_save(const file_outcome& outcome) {
    last_save = {true, outcome, tables_scenario()};
    return last_save.outcome;
}

}  // namespace

file_outcome load_data() {
    scenario_image image;
    file_stamp seen;
    const file_outcome read = read_data_file(image, seen);
    if (read.ok()) use_data_file_image(image, seen);
    return read;
}

bool names_data_file(const char* name) {
    std::string nothing;
    if (read_file(name, nothing, 0)) return true;
    return errno != ENOENT && errno != ENOTDIR && errno != EINVAL;
}

file_outcome read_data_file(scenario_image& image, file_stamp& seen) {
    return read_image_file(data_file_name(), image, seen);
}

void use_data_file_image(const scenario_image& image, const file_stamp& seen) {
    set_tables(image);
    set_table_origin(table_source::data_file, &seen);
}

bool data_file_changed() {
    const file_stamp& seen = origin_file();
    file_stamp now;
    return seen.known && stamp_file(data_file_name(), now) && stamp_differs(seen, now);
}

file_outcome save_tables(bool over_theirs) {
    // The backup is the file as it was before the session's first save: later
    // saves leave it, so that two saves never push a mod out of both names.
    // Over another program's file, that file becomes the backup, as it did.
    // A save that makes the file replaces nothing, and the next one keeps what it made.
    const old_file old = over_theirs || !saved_this_session() ? old_file::keep : old_file::drop;
    const bool replacing = file_exists(data_file_name());
    const file_outcome outcome =
        write_file(data_file_name(), tables_image(), over_theirs ? nullptr : &origin_file(), old);
    if (replacing && (outcome.ok() || outcome.result == file_result::not_synced)) note_saved_this_session();
    if (outcome.ok()) set_table_origin(table_source::data_file);
    if (outcome.result == file_result::not_synced) note_data_file_written(tables_image());
    return as_last_save(outcome);
}

file_outcome note_their_file_kept() {
    file_outcome kept{file_result::changed};
    kept.path = data_file_name();
    return as_last_save(kept);
}

const file_outcome* last_save_outcome() {
    const bool still = last_save.made && tables_hold(last_save.tables);
    return still ? &last_save.outcome : nullptr;
}
