#include "data/table_origin.h"

#include <cstring>

#include "data/fields.h"
#include "data/scenario_image.h"

namespace {

table_source source = table_source::built_in;
scenario_image origin;

}  // namespace

void set_table_origin(table_source from) {
    origin = scenario_tables;
    source = from;
}

table_source table_origin() { return source; }

bool tables_changed() { return std::memcmp(&origin, &scenario_tables, IMAGE_SIZE) != 0; }

bool field_changed(int f, int r) { return field_image(f, r, origin) != field_image(f, r); }
