#include "editor/scenario_csv.h"

#include <algorithm>
#include <array>

#include "data/csv.h"
#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/name_text.h"
#include "data/scenario_image.h"
#include "editor/column_headings.h"

namespace {

constexpr int NUMBER_COLUMN = 0;
constexpr int UNKNOWN_COLUMN = -1;
constexpr long SATURATED = 1000000;  // beyond every limit

// A whole decimal number with an optional sign; false for any other text.
bool whole_number(std::string_view text, long& value) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) ++i;
    if (i == text.size()) return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = std::min(value * 10 + (text[i] - '0'), SATURATED);
    }
    if (negative) value = -value;
    return true;
}

std::string name_problem(const field_def& field, std::string_view text, std::string& bytes) {
    switch (utf8_to_name(text, bytes)) {
        case text_fault::none: break;
        case text_fault::not_utf8: return "not UTF-8 text";
        case text_fault::not_encodable: return "holds a character that Shift_JIS cannot hold";
    }
    const name_faults faults = check_name(field, bytes);
    if (faults.control) return "holds a control character";
    if (faults.invalid) return "not Shift_JIS";
    if (faults.empty) return "empty";
    if (faults.too_long) {
        return std::to_string(bytes.size()) + " bytes in Shift_JIS, more than " + std::to_string(field.limit);
    }
    return "";
}

std::string number_problem(const field_def& field, std::string_view text, long& value) {
    if (!whole_number(text, value)) return "not a number";
    if (!number_fits(field, value)) return "not from " + std::to_string(MIN_NUMBER) + " to " + std::to_string(field.limit);
    return "";
}

std::string fields(std::size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); }

// Stores one cell's text into field f of entry r, or says what keeps it out.
std::string apply_cell(int f, int r, const std::string& text) {
    if (text == cell_text(f + 1, r)) return "";
    const field_def& field = field_table[f];
    if (field.kind == field_kind::name) {
        std::string bytes;
        std::string problem = name_problem(field, text, bytes);
        if (problem.empty()) store_name(f, r, bytes);
        return problem;
    }
    long value = 0;
    std::string problem = number_problem(field, text, value);
    if (problem.empty()) store_number(f, r, static_cast<std::int16_t>(value));
    return problem;
}

struct csv_import {
    std::vector<csv_problem> problems;
    std::vector<int> columns;  // the heading index of each CSV field
    std::array<int, ENTRY_COUNT> row_line{};  // where each entry was given, or 0

    void problem(int line, std::string column, std::string what) {
        problems.push_back({line, std::move(column), std::move(what)});
    }

    // False where the rows cannot be placed.
    bool read_header(const csv_record& header) {
        const auto& headings = column_headings();
        for (const std::string& name : header.fields) {
            const auto* found = std::find(headings.begin(), headings.end(), name);
            const int c = found == headings.end() ? UNKNOWN_COLUMN : static_cast<int>(found - headings.begin());
            if (c == UNKNOWN_COLUMN) problem(header.line, name, "no such column");
            else if (std::count(columns.begin(), columns.end(), c) > 0) problem(header.line, name, "column given twice");
            columns.push_back(c);
        }
        if (std::count(columns.begin(), columns.end(), NUMBER_COLUMN) > 0) return true;
        problem(header.line, headings[NUMBER_COLUMN], "the header lacks this column");
        return false;
    }

    void read_row(const csv_record& row) {
        if (row.fields.size() != columns.size()) {
            problem(row.line, "", fields(row.fields.size()) + " where the header has " + fields(columns.size()));
            return;
        }
        const auto number_at = std::find(columns.begin(), columns.end(), NUMBER_COLUMN) - columns.begin();
        long number = 0;
        if (!whole_number(row.fields[number_at], number) || number < 1 || number > ENTRY_COUNT) {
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
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i] <= NUMBER_COLUMN) continue;
            std::string what = apply_cell(columns[i] - 1, r, row.fields[i]);
            if (!what.empty()) problem(row.line, column_headings()[columns[i]], std::move(what));
        }
    }
};

}  // namespace

std::string cell_text(int column, int r) {
    if (column == NUMBER_COLUMN) return std::to_string(r + 1);
    const int f = column - 1;
    return field_table[f].kind == field_kind::name ? name_to_utf8(stored_name(f, r))
                                                   : std::to_string(stored_number(f, r));
}

std::string tables_to_csv() {
    const auto& headings = column_headings();
    std::string csv = csv_line({headings.begin(), headings.end()});
    for (int r = 0; r < ENTRY_COUNT; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < COLUMN_COUNT; ++c) row.push_back(cell_text(c, r));
        csv += csv_line(row);
    }
    return csv;
}

std::vector<csv_problem> csv_to_tables(std::string_view text) {
    char before[IMAGE_SIZE];
    tables_to_image(before);
    const std::vector<csv_record> records = read_csv(text);
    csv_import import;
    if (records.empty()) {
        import.problem(1, column_headings()[NUMBER_COLUMN], "the header lacks this column");
    } else if (!records[0].fault.empty()) {
        import.problem(records[0].line, "", records[0].fault);
    } else {
        const bool placed = import.read_header(records[0]);
        for (std::size_t i = 1; i < records.size(); ++i) {
            if (!records[i].fault.empty()) import.problem(records[i].line, "", records[i].fault);
            else if (placed) import.read_row(records[i]);
        }
    }
    if (!import.problems.empty()) image_to_tables(before);
    return import.problems;
}
