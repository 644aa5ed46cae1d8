// Applies any bytes as CSV to tables that hold what a damaged file may: names
// of bytes that are no characters or without a terminator, numbers out of
// range. Whatever the text, either it has problems and nothing changes, or
// only name and number fields change, each to a value cell entry would store,
// a name as cell entry stores it; and the export of the result, applied
// again, changes nothing.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/tables.h"
#include "editor/scenario_csv.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/table_snapshot.h"

namespace {

void set_damaged_tables() {
    set_default_tables();
    std::memcpy(province_table[0].name, "AB", 3);  // the old name's tail stays behind
    std::memcpy(province_table[4].name, "ABCDEFGHIJKLMNOPQRST", NAME_SIZE);
    std::memcpy(daimyo_table[3].name, "\x85\x40\x01X", 5);
    province_table[1].gold = -5;
    daimyo_table[2].combat = 1200;
}

// A field that changed holds what cell entry may store there.
void check_field(int f, int r, const table_snapshot& before, const table_snapshot& after) {
    const std::size_t at = field_offset(f, r), size = field_size(f);
    if (std::memcmp(before.bytes + at, after.bytes + at, size) == 0) return;
    const field_def& field = field_table[f];
    if (field.kind == field_kind::number) {
        FUZZ_CHECK(number_fits(field, stored_number(f, r)), "field %d of entry %d: %d", f, r, stored_number(f, r));
        return;
    }
    const std::string_view name = stored_name(f, r);
    FUZZ_CHECK(!check_name(field, name).any(), "field %d of entry %d: a name cell entry refuses", f, r);
    const std::size_t rest = name.size() + 1;
    FUZZ_CHECK(std::memcmp(before.bytes + at + rest, after.bytes + at + rest, size - rest) == 0,
               "field %d of entry %d: the bytes behind the terminator changed", f, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_damaged_tables();
    const table_snapshot before = snapshot_tables();
    const bool problems = !csv_to_tables({reinterpret_cast<const char*>(data), size}).empty();
    const table_snapshot after = snapshot_tables();
    if (problems) {
        FUZZ_CHECK(after == before, "the tables changed although the CSV had problems");
        return 0;
    }
    // Outside the twelve fields, nothing may change.
    table_snapshot fields_put_back = after;
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        for (int f = 0; f < FIELD_COUNT; ++f) {
            check_field(f, r, before, after);
            std::memcpy(fields_put_back.bytes + field_offset(f, r), before.bytes + field_offset(f, r), field_size(f));
        }
    }
    FUZZ_CHECK(fields_put_back == before, "bytes outside the fields changed");
    FUZZ_CHECK(csv_to_tables(tables_to_csv()).empty() && snapshot_tables() == after,
               "the export of the result does not apply as it is");
    return 0;
}
