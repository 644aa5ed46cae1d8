/*
 * Lays the image out as a flat list of cells, each an offset and a size, so that fields can be
 * compared or copied as plain bytes. image_cells builds the list through cell_at; cell_bytes and
 * cell_stored cut a cell out of a file's bytes by it, while cell_place and cell_value take their
 * text from cell_text, as the CSV does. The offsets rest on the image's layout: the province
 * records first, the daimyo records after them.
 */
#include "editor/scenario_cells.h"

#include "data/fields.h"
#include "data/tables.h"
#include "editor/column_headings.h"
#include "editor/scenario_csv.h"

namespace {

constexpr std::size_t PROVINCE_SIZE = sizeof(province), DAIMYO_SIZE = sizeof(daimyo);

// Where a game word sits in its record, read off the member it is.
std::size_t game_word_offset(int w) {
    // A member pointer chosen at run time is nothing offsetof can take, so it is applied to a real
    // object and the distance from that object's start is measured.
    static const province probe{};
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*game_words[w])) -
                                    reinterpret_cast<const char*>(&probe));
}

// Column 0 is the entry number, so column c is field c - 1. The links and the game words are
// settled first, as they are not looked up in field_table.
image_cell cell_at(int c, int r) {
    const std::size_t province_at = PROVINCE_SIZE * r;
    if (c == LINKS_COLUMN) return {c, r, province_at + offsetof(province, links), LINKS_SIZE};
    if (c >= GAME_WORD_COLUMN) return {c, r, province_at + game_word_offset(c - GAME_WORD_COLUMN), sizeof(le16)};
    const field_def& field = field_table[c - 1];
    const std::size_t record_at = field.record == field_record::province ? province_at
                                                                         : PROVINCE_TABLE_SIZE + DAIMYO_SIZE * r;
    return {c, r, record_at + field.offset, field.kind == field_kind::name ? NAME_SIZE : sizeof(le16)};
}

std::string in_quotes(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? "\"\"" : std::string(1, c);
    return out + "\"";
}

}  // namespace

const std::vector<image_cell>& image_cells() {
    static const std::vector<image_cell> cells = [] {
        std::vector<image_cell> all;
        for (int r = 0; r < ENTRY_COUNT; ++r) {
            for (int c = 1; c < ALL_COLUMN_COUNT; ++c) all.push_back(cell_at(c, r));
        }
        return all;
    }();
    return cells;
}

std::string_view cell_bytes(const image_cell& cell, std::string_view file) {
    return file.substr(cell.offset, cell.size);
}

bool is_text_cell(const image_cell& cell) {
    return cell.column == LINKS_COLUMN ||
           (cell.column < COLUMN_COUNT && field_table[cell.column - 1].kind == field_kind::name);
}

std::string_view cell_stored(const image_cell& cell, std::string_view file) {
    const std::string_view bytes = cell_bytes(cell, file);
    // Without a terminator find gives npos, and substr then keeps the whole field.
    return is_text_cell(cell) ? bytes.substr(0, bytes.find('\0')) : bytes;
}

std::string cell_place(const image_cell& cell, const scenario_image& image) {
    constexpr int NAME_COLUMN = 1;
    // Quoted where it would hide where it begins or ends (" 12" would read
    // "1  12"), and where it is empty.
    const std::string name = cell_text(NAME_COLUMN, cell.row, image);
    return std::to_string(cell.row + 1) + " " + (has_edge_blanks(name) || name.empty() ? in_quotes(name) : name) +
           ": " + column_headings()[cell.column];
}

std::string cell_value(const image_cell& cell, const scenario_image& image) {
    const std::string text = cell_text(cell.column, cell.row, image);
    return is_text_cell(cell) ? in_quotes(text) : text;
}

std::string tail_size(std::string_view file) { return std::to_string(file.size() - IMAGE_SIZE) + " bytes"; }
