// Applies any bytes as CSV to tables that hold what a damaged file may: names
// of bytes that are no characters or without a terminator, numbers out of
// range, links that name no province or have no terminator. The bytes reach
// the import as a file's would: UTF-8, Shift_JIS or neither, comma- or
// tab-separated. Whatever they are, either they have problems and nothing
// changes, or each field that changed holds a value that the entry rules
// take, stored as cell entry stores it, and the counts say how many changed;
// and the export of the result, in either form, applied again changes nothing.
#include <cstddef>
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

constexpr std::size_t PROVINCE_SIZE = sizeof(province);

void set_damaged_tables() {
    set_default_tables();
    std::memcpy(province_table[0].name, "AB", 3);  // the old name's tail stays behind
    std::memcpy(province_table[4].name, "ABCDEFGHIJKLMNOPQRST", NAME_SIZE);
    std::memcpy(daimyo_table[3].name, "\x85\x40\x01X", 5);
    province_table[1].gold = -5;
    daimyo_table[2].combat = 1200;
    std::memcpy(province_table[2].links,
                "Z\x01"
                "aBB",
                6);
    std::memset(province_table[15].links, 'M', LINKS_SIZE);  // no terminator
    province_table[0].word_34 = -32768;
}

// Bytes before and after of one field, and whether they differ.
bool differs(const table_snapshot& before, const table_snapshot& after, std::size_t at, std::size_t size) {
    return std::memcmp(before.bytes + at, after.bytes + at, size) != 0;
}

// A name or links field that changed keeps the bytes behind its new terminator.
void check_tail(const table_snapshot& before, const table_snapshot& after, std::size_t at, std::size_t size,
                std::size_t used, const char* what, int r) {
    FUZZ_CHECK(used < size && after.bytes[at + used] == 0, "%s of entry %d: no terminator", what, r);
    FUZZ_CHECK(!differs(before, after, at + used + 1, size - used - 1),
               "%s of entry %d: the bytes behind the terminator changed", what, r);
}

// A field that changed holds what cell entry may store there; true where it changed.
bool check_field(int f, int r, const table_snapshot& before, const table_snapshot& after) {
    const std::size_t at = field_offset(f, r), size = field_size(f);
    if (!differs(before, after, at, size)) return false;
    const field_def& field = field_table[f];
    if (field.kind == field_kind::number) {
        FUZZ_CHECK(number_fits(field, stored_number(f, r)), "field %d of entry %d: %d", f, r, stored_number(f, r));
        return true;
    }
    const std::string_view name = stored_name(f, r);
    FUZZ_CHECK(!check_name(field, name).any(), "field %d of entry %d: a name cell entry refuses", f, r);
    check_tail(before, after, at, size, name.size(), "a name", r);
    return true;
}

// Changed links are letters A to P, each another province's, each once.
bool check_links(int r, const table_snapshot& before, const table_snapshot& after) {
    const std::size_t at = PROVINCE_SIZE * r + offsetof(province, links);
    if (!differs(before, after, at, LINKS_SIZE)) return false;
    const std::string_view links = stored_links(r);
    for (std::size_t i = 0; i < links.size(); ++i) {
        FUZZ_CHECK(links[i] >= 'A' && links[i] < 'A' + ENTRY_COUNT && links[i] != 'A' + r &&
                       links.find(links[i], i + 1) == std::string_view::npos,
                   "the links of entry %d: 0x%02X at %zu", r, static_cast<unsigned char>(links[i]), i);
    }
    check_tail(before, after, at, LINKS_SIZE, links.size(), "the links", r);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    set_damaged_tables();
    const table_snapshot before = snapshot_tables();
    scenario_image image = tables_scenario();
    const csv_outcome outcome = csv_to_image({reinterpret_cast<const char*>(data), size}, image);
    set_tables(image);
    const table_snapshot after = snapshot_tables();
    if (outcome.failed()) {
        FUZZ_CHECK(after == before, "the tables changed although the CSV had problems");
        FUZZ_CHECK(outcome.cells_changed == 0 && outcome.rows_changed == 0, "changes counted for a refused CSV");
        return 0;
    }
    // Every byte of the tables belongs to a field: those of the screen, the
    // links and the game's values, whose every value the import may store.
    int cells = 0, rows = 0;
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        int in_row = check_links(r, before, after);
        for (int f = 0; f < FIELD_COUNT; ++f) in_row += check_field(f, r, before, after);
        for (const std::size_t word :
             {offsetof(province, word_34), offsetof(province, word_36), offsetof(province, word_88)}) {
            in_row += differs(before, after, PROVINCE_SIZE * r + word, sizeof(le16));
        }
        cells += in_row;
        rows += in_row > 0;
    }
    FUZZ_CHECK(outcome.cells_changed == cells && outcome.rows_changed == rows,
               "counted %d cells in %d rows, but %d cells in %d rows changed", outcome.cells_changed,
               outcome.rows_changed, cells, rows);
    for (const csv_form form : {csv_form::exact, csv_form::spreadsheet}) {
        const csv_outcome again = csv_to_image(image_to_csv(image, form), image);
        set_tables(image);
        FUZZ_CHECK(!again.failed() && again.cells_changed == 0 && snapshot_tables() == after,
                   "the export of the result does not apply as it is");
    }
    return 0;
}
