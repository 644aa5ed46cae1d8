// Both tables as one block of bytes, the data file's image, to compare and put back.
#pragma once

#include "data/scenario_image.h"

struct table_snapshot {
    unsigned char bytes[IMAGE_SIZE];
    bool operator==(const table_snapshot&) const = default;
};

table_snapshot snapshot_tables();
void restore_tables(const table_snapshot& snapshot);
