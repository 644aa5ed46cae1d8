#include "fuzz/table_snapshot.h"

#include <cstring>

table_snapshot snapshot_tables() {
    table_snapshot s;
    std::memcpy(s.bytes, province_table, PROVINCE_TABLE_SIZE);
    std::memcpy(s.bytes + PROVINCE_TABLE_SIZE, daimyo_table, DAIMYO_TABLE_SIZE);
    return s;
}

void restore_tables(const table_snapshot& snapshot) {
    std::memcpy(province_table, snapshot.bytes, PROVINCE_TABLE_SIZE);
    std::memcpy(daimyo_table, snapshot.bytes + PROVINCE_TABLE_SIZE, DAIMYO_TABLE_SIZE);
}
