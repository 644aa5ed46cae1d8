#include "editor/scenario_csv.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "console/utf8.h"
#include "data/csv.h"
#include "data/csv_encoding.h"
#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/name_text.h"
#include "data/scenario_image.h"
#include "data/spreadsheet_text.h"
#include "editor/column_headings.h"
#include "editor/scenario_faults.h"

namespace {

constexpr int NUMBER_COLUMN = 0;
constexpr int UNKNOWN_COLUMN = -1;
constexpr long WORD_MIN = -32768, WORD_MAX = 32767;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

enum class column_kind { row_number, name, number, links, game_word };

column_kind kind_of(int c) {
    if (c == NUMBER_COLUMN) return column_kind::row_number;
    if (c == LINKS_COLUMN) return column_kind::links;
    if (c >= GAME_WORD_COLUMN) return column_kind::game_word;
    return field_table[c - 1].kind == field_kind::name ? column_kind::name : column_kind::number;
}

bool is_text(int c) { return kind_of(c) == column_kind::name || kind_of(c) == column_kind::links; }

le16 province::*game_word(int c) { return game_words[c - GAME_WORD_COLUMN]; }

// What the cell's field holds, as bytes: equal before and after a store
// exactly where the store changed nothing.
std::string stored_cell(int c, int r, const scenario_image& image) {
    switch (kind_of(c)) {
        case column_kind::row_number: return std::to_string(r + 1);
        case column_kind::name: return std::string(stored_name(c - 1, r, image));
        case column_kind::number: return std::to_string(stored_number(c - 1, r, image));
        case column_kind::links: return std::string(stored_links(r, image));
        case column_kind::game_word: return std::to_string(image.provinces[r].*game_word(c));
    }
    return "";
}

// A text cell that the spreadsheet form writes behind a ': one that a
// spreadsheet would take for a formula and run, and one that begins with a '
// itself, which a spreadsheet would take off.
bool needs_quote_mark(std::string_view cell) {
    return !cell.empty() && std::string_view("=+-@\t\r'").find(cell[0]) != std::string_view::npos;
}

// A whole decimal number with an optional sign; false for any other text.
bool whole_number(std::string_view text, long& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = std::min(value * 10 + (text[i] - '0'), SATURATED_NUMBER);
    }
    if (negative) value = -value;
    return true;
}

// A number as a spreadsheet or a Japanese input method may give it: with
// blanks around it (ASCII, tabs, ideographic spaces), in full-width digits.
bool read_number(std::string_view text, long& value) {
    std::string bytes;
    if (utf8_to_name(text, bytes) != text_fault::none) return false;
    bytes = fold_full_width_number(bytes);
    std::string_view folded = bytes;
    constexpr std::string_view IDEOGRAPHIC_SPACE = "\x81\x40";
    for (bool again = true; again;) {
        again = false;
        for (const std::string_view blank : {std::string_view(" "), std::string_view("\t"), IDEOGRAPHIC_SPACE}) {
            while (folded.starts_with(blank)) folded.remove_prefix(blank.size()), again = true;
            while (folded.ends_with(blank)) folded.remove_suffix(blank.size()), again = true;
        }
    }
    return whole_number(folded, value);
}

std::string name_problem(const field_def& field, std::string_view text, std::string& bytes) {
    switch (utf8_to_name(text, bytes)) {
        case text_fault::none: break;
        case text_fault::not_utf8: return "not UTF-8 text";
        case text_fault::not_encodable: return "holds a character that Shift_JIS cannot hold";
    }
    const std::vector<std::string> faults = name_fault_texts(field, bytes);
    return faults.empty() ? "" : faults.front();
}

std::string quoted(char32_t c) {
    if (c < 0x20 || c == 0x7F) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return code;
    }
    std::string out = "'";
    append_utf8(out, c);
    return out + "'";
}

// Letters A to P, each naming another province once.
std::string links_problem(int r, std::string_view text) {
    std::array<bool, ENTRY_COUNT> given{};
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!next_utf8(text, i, c)) return "not UTF-8 text";
        if (c < 'A' || c >= 'A' + ENTRY_COUNT) return no_province_text(quoted(c));
        if (c == static_cast<char32_t>('A' + r)) return own_province_text(quoted(c));
        if (given[c - 'A']) return quoted(c) + " given twice";
        given[c - 'A'] = true;
    }
    return "";
}

// A cell as the spreadsheet form writes it: a name that a spreadsheet would
// read as a value or run as a formula as the text formula that keeps it the
// same text, and a links cell that it would run behind a '.
std::string spreadsheet_cell(int c, std::string cell) {
    if (kind_of(c) == column_kind::name && reads_as_value(cell)) return text_formula(cell);
    if (is_text(c) && needs_quote_mark(cell)) cell.insert(0, "'");
    return cell;
}

// A name cell that holds the text formula the spreadsheet form writes (or a
// spreadsheet saved as it was) stands for the text inside it, into inside.
bool name_in_formula(int c, std::string_view text, std::string& inside) {
    return kind_of(c) == column_kind::name && read_text_formula(text, inside);
}

std::string range(long min, long max) { return "not from " + std::to_string(min) + " to " + std::to_string(max); }

// Stores one cell's text into column c of entry r, or says what keeps it out.
std::string apply_cell(int c, int r, std::string_view text, scenario_image& image) {
    const std::string exported = cell_text(c, r, image);
    if (text == exported) return "";
    // What the spreadsheet form wrote to keep a name from reading as a value
    // (a text formula), or a text cell from running (a ' before it).
    std::string inside;
    if (name_in_formula(c, text, inside)) {
        text = inside;
        if (text == exported) return "";
    } else if (is_text(c) && text.starts_with('\'') && needs_quote_mark(text.substr(1))) {
        text.remove_prefix(1);
        if (text == exported) return "";
    }
    const column_kind kind = kind_of(c);
    if (kind == column_kind::name) {
        std::string bytes;
        std::string problem = name_problem(field_table[c - 1], text, bytes);
        if (problem.empty()) store_name(c - 1, r, bytes, image);
        return problem;
    }
    if (kind == column_kind::links) {
        std::string problem = links_problem(r, text);
        if (problem.empty()) store_links(r, text, image);
        return problem;
    }
    long value = 0;
    if (!read_number(text, value)) return "not a number";
    if (std::to_string(value) == stored_cell(c, r, image)) return "";  // the same number, written otherwise
    if (kind == column_kind::game_word) {
        if (value < WORD_MIN || value > WORD_MAX) return range(WORD_MIN, WORD_MAX);
        image.provinces[r].*game_word(c) = static_cast<std::int16_t>(value);
        return "";
    }
    const field_def& field = field_table[c - 1];
    if (!number_fits(field, value)) return range(field.min, field.max);
    store_number(c - 1, r, static_cast<std::int16_t>(value), image);
    return "";
}

std::string fields(std::size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); }

int column_named(std::string_view heading) {
    const auto& headings = column_headings();
    const auto* found = std::find(headings.begin(), headings.end(), heading);
    return found == headings.end() ? UNKNOWN_COLUMN : static_cast<int>(found - headings.begin());
}

struct csv_import {
    scenario_image& image;  // a copy of the caller's, which gets it only where all went well
    csv_outcome outcome;
    std::vector<int> columns;                 // the column of each CSV field, or UNKNOWN_COLUMN
    std::size_t number_at = 0;                // the field that holds the row number
    std::array<int, ENTRY_COUNT> row_line{};  // where each entry was given, or 0

    explicit csv_import(scenario_image& changed) : image(changed) {}

    void problem(int line, std::string column, std::string what, bool note = false) {
        outcome.lines.push_back({line, std::move(column), std::move(what), note});
    }

    // False where the rows cannot be placed. Each heading is looked up once
    // among the few known ones, so that a header of any width takes time in
    // proportion to it.
    bool read_header(const csv_record& header) {
        std::array<bool, ALL_COLUMN_COUNT> given{};
        for (std::size_t i = 0; i < header.fields.size(); ++i) {
            const std::string& name = header.fields[i];
            const int c = column_named(name);
            columns.push_back(c);
            if (name.empty()) {
                problem(header.line, "", "field " + std::to_string(i + 1) + " has no heading; its column is ignored",
                        true);
            } else if (c == UNKNOWN_COLUMN) {
                problem(header.line, name, "no such column; it is ignored", true);
            } else if (given[c]) {
                problem(header.line, name, "column given twice");
            } else {
                given[c] = true;
                if (c == NUMBER_COLUMN) number_at = i;
            }
        }
        if (given[NUMBER_COLUMN]) return true;
        problem(header.line, column_headings()[NUMBER_COLUMN], "the header lacks this column");
        return false;
    }

    void read_row(const csv_record& row) {
        if (row.fields.size() != columns.size()) {
            problem(row.line, "", fields(row.fields.size()) + " where the header has " + fields(columns.size()));
            return;
        }
        long number = 0;
        if (!read_number(row.fields[number_at], number) || number < 1 || number > ENTRY_COUNT) {
            problem(row.line, column_headings()[NUMBER_COLUMN], "not a row number from 1 to 16");
            return;
        }
        const int r = static_cast<int>(number - 1);
        if (row_line[r] != 0) {
            problem(row.line, column_headings()[NUMBER_COLUMN],
                    "row " + std::to_string(number) + " given again, first on line " + std::to_string(row_line[r]));
            return;
        }
        row_line[r] = row.line;
        int changed = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            if (c <= NUMBER_COLUMN) continue;
            const std::string before = stored_cell(c, r, image);
            std::string what = apply_cell(c, r, row.fields[i], image);
            if (!what.empty()) problem(row.line, column_headings()[c], std::move(what));
            else if (stored_cell(c, r, image) != before) ++changed;
        }
        outcome.cells_changed += changed;
        outcome.rows_changed += changed > 0;
    }

    void read(std::string_view text) {
        const std::vector<csv_record> records = read_csv(text, csv_separator(text));
        if (records.empty()) {
            problem(1, column_headings()[NUMBER_COLUMN], "the header lacks this column");
            return;
        }
        if (!records[0].fault.empty()) {
            problem(records[0].line, "", records[0].fault);
            return;
        }
        const bool placed = read_header(records[0]);
        for (std::size_t i = 1; i < records.size(); ++i) {
            if (!records[i].fault.empty()) problem(records[i].line, "", records[i].fault);
            else if (placed) read_row(records[i]);
        }
    }
};

}  // namespace

bool csv_outcome::failed() const {
    return std::any_of(lines.begin(), lines.end(), [](const csv_problem& p) { return !p.note; });
}

std::string cell_text(int column, int r, const scenario_image& image) {
    switch (kind_of(column)) {
        case column_kind::name: return name_to_utf8(stored_name(column - 1, r, image));
        case column_kind::links: return name_to_utf8(stored_links(r, image));
        default: return stored_cell(column, r, image);
    }
}

std::string image_to_csv(const scenario_image& image, csv_form form) {
    const bool spreadsheet = form == csv_form::spreadsheet;
    const std::string_view line_end = spreadsheet ? "\r\n" : "\n";
    const auto& headings = column_headings();
    std::string csv = spreadsheet ? std::string(BYTE_ORDER_MARK) : "";
    csv += csv_line({headings.begin(), headings.end()}, line_end);
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < ALL_COLUMN_COUNT; ++c) {
            std::string cell = cell_text(c, r, image);
            row.push_back(spreadsheet ? spreadsheet_cell(c, std::move(cell)) : std::move(cell));
        }
        csv += csv_line(row, line_end);
    }
    return csv;
}

csv_outcome csv_to_image(std::string_view bytes, scenario_image& image) {
    scenario_image changed = image;
    csv_import import(changed);
    const decoded_csv text = decode_csv(bytes);
    if (text.encoding == csv_encoding::neither) {
        import.problem(text.bad_line, "", "neither UTF-8 nor Shift_JIS; save the CSV as UTF-8 or as Shift_JIS");
    } else {
        if (text.encoding == csv_encoding::cp932) {
            import.problem(0, "", "not UTF-8, read as Shift_JIS (code page 932)", true);
        }
        import.read(text.utf8);
    }
    if (import.outcome.failed()) import.outcome.cells_changed = import.outcome.rows_changed = 0;
    else image = changed;
    return import.outcome;
}
