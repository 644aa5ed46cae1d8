// Both tables as one block of bytes, the data file's image, to compare and put back.
#pragma once

#include "data/tables.h"

struct table_snapshot {
    unsigned char bytes[PROVINCE_TABLE_SIZE + DAIMYO_TABLE_SIZE];
    bool operator==(const table_snapshot&) const = default;
};

table_snapshot snapshot_tables();
void restore_tables(const table_snapshot& snapshot);
