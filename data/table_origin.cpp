#include "data/table_origin.h"

#include <string>

#include "data/fields.h"

signal_handler_reach signal_handlers;

void note_data_file_written(table_file& file, const std::string& image) {
    file.on_disk = {};
    // The bytes the tables were read from or written as, not what the file
    // holds a moment later: a writer in between is seen at the next save.
    if (stamp_file(file.name, file.on_disk)) {
        file.on_disk.head = image;
        file.on_disk.head_read = true;
    }
}

void set_table_origin(table_file& file, table_source from, const file_stamp* seen) {
    file.origin = tables_scenario();
    file.source = from;
    if (from == table_source::data_file && seen != nullptr) {
        file.on_disk = *seen;
    } else if (from == table_source::data_file) {
        note_data_file_written(file, image_bytes(file.origin));
    } else {
        file.on_disk = {};
        file.saved = false;
    }
}

bool tables_changed(const table_file& file) { return !tables_hold(file.origin); }

bool field_changed(const table_file& file, int f, int r) { return field_image(f, r, file.origin) != field_image(f, r); }
