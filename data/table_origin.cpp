#include "data/table_origin.h"

#include <cstring>
#include <string>

#include "data/data_file_name.h"
#include "data/fields.h"
#include "data/scenario_image.h"

namespace {

table_source source = table_source::built_in;
scenario_image origin;
file_stamp origin_on_disk;
bool saved = false;

}  // namespace

void note_data_file_written(const std::string& image) {
    origin_on_disk = {};
    // The bytes the tables were read from or written as, not what the file
    // holds a moment later: a writer in between is seen at the next save.
    if (stamp_file(data_file_name(), origin_on_disk)) {
        origin_on_disk.head = image;
        origin_on_disk.head_read = true;
    }
}

void set_table_origin(table_source from, const file_stamp* seen) {
    origin = tables_scenario();
    source = from;
    if (from == table_source::data_file && seen != nullptr) {
        origin_on_disk = *seen;
    } else if (from == table_source::data_file) {
        note_data_file_written(image_bytes(origin));
    } else {
        origin_on_disk = {};
        saved = false;
    }
}

bool saved_this_session() { return saved; }
void note_saved_this_session() { saved = true; }

table_source table_origin() { return source; }

const file_stamp& origin_file() { return origin_on_disk; }

bool tables_changed() { return !tables_hold(origin); }

bool field_changed(int f, int r) { return field_image(f, r, origin) != field_image(f, r); }
