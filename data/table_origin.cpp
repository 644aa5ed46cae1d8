#include "data/table_origin.h"

#include <cstring>

#include "data/fields.h"
#include "data/tables.h"

namespace {

table_source source = table_source::built_in;
province origin_provinces[ENTRY_COUNT];
daimyo origin_daimyo[ENTRY_COUNT];

// The bytes of field f of entry r in tables of this layout.
template <typename record>
const unsigned char* bytes_in(const record* table, int f, int r) {
    return reinterpret_cast<const unsigned char*>(&table[r]) + field_table[f].offset;
}

}  // namespace

void set_table_origin(table_source from) {
    std::memcpy(origin_provinces, province_table, PROVINCE_TABLE_SIZE);
    std::memcpy(origin_daimyo, daimyo_table, DAIMYO_TABLE_SIZE);
    source = from;
}

table_source table_origin() { return source; }

bool tables_changed() {
    return std::memcmp(origin_provinces, province_table, PROVINCE_TABLE_SIZE) != 0 ||
           std::memcmp(origin_daimyo, daimyo_table, DAIMYO_TABLE_SIZE) != 0;
}

bool field_changed(int f, int r) {
    const field_def& field = field_table[f];
    const std::size_t size = field.kind == field_kind::name ? NAME_SIZE : sizeof(le16);
    if (field.record == field_record::province) {
        return std::memcmp(bytes_in(origin_provinces, f, r), bytes_in(province_table, f, r), size) != 0;
    }
    return std::memcmp(bytes_in(origin_daimyo, f, r), bytes_in(daimyo_table, f, r), size) != 0;
}
