/*
 * Both directions use the data file's conversions, so offsets here follow that image: all province
 * records, then all daimyo records.
 */
#include "fuzz/table_snapshot.h"

#include <cstring>

#include "data/fields.h"
#include "data/scenario_image.h"

table_snapshot snapshot_tables() {
    table_snapshot s;
    std::memcpy(s.bytes, tables_image().data(), IMAGE_SIZE);
    return s;
}

void restore_tables(const table_snapshot& snapshot) { image_to_tables(reinterpret_cast<const char*>(snapshot.bytes)); }

std::size_t field_offset(int f, int r) {
    const field_def& field = field_table[f];
    return field.record == field_record::province ? sizeof(province) * r + field.offset
                                                  : PROVINCE_TABLE_SIZE + sizeof(daimyo) * r + field.offset;
}

// A name counts whole, with its terminator and the bytes behind it; other kinds take one 16-bit
// word.
std::size_t field_size(int f) { return field_table[f].kind == field_kind::name ? NAME_SIZE : sizeof(le16); }
