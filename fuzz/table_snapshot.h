// Both tables as one block of bytes, the data file's image, to compare and put back.
#pragma once

#include <cstddef>

#include "data/scenario_image.h"

struct table_snapshot {
    unsigned char bytes[IMAGE_SIZE];
    bool operator==(const table_snapshot&) const = default;
};

table_snapshot snapshot_tables();
void restore_tables(const table_snapshot& snapshot);

// Where field f of entry r lies in a snapshot, and how many bytes it takes.
std::size_t field_offset(int f, int r);
std::size_t field_size(int f);
