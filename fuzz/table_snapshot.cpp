#include "fuzz/table_snapshot.h"

#include "data/scenario_image.h"

table_snapshot snapshot_tables() {
    table_snapshot s;
    tables_to_image(reinterpret_cast<char*>(s.bytes));
    return s;
}

void restore_tables(const table_snapshot& snapshot) {
    image_to_tables(reinterpret_cast<const char*>(snapshot.bytes));
}
