#include "editor/scenario_csv.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "data/csv.h"
#include "data/csv_encoding.h"
#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/name_text.h"
#include "data/scenario_image.h"
#include "data/spreadsheet_text.h"
#include "editor/column_headings.h"
#include "editor/counted.h"
#include "editor/scenario_faults.h"
#include "text/utf8.h"

namespace {

constexpr int NUMBER_COLUMN = 0;
constexpr int UNKNOWN_COLUMN = -1;
constexpr long WORD_MIN = -32768, WORD_MAX = 32767;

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

// What a reader drops around a cell that is not quoted, and around a number
// in any cell: blanks as people and spreadsheets type them (ASCII, tabs,
// ideographic spaces).
std::string_view trimmed(std::string_view text) {
    for (bool again = true; again;) {
        again = false;
        for (const std::string_view blank :
             {std::string_view(" "), std::string_view("\t"), std::string_view("\u3000")}) {
            while (text.starts_with(blank)) text.remove_prefix(blank.size()), again = true;
            while (text.ends_with(blank)) text.remove_suffix(blank.size()), again = true;
        }
    }
    return text;
}

// A number as a spreadsheet or a Japanese input method may give it: with
// blanks around it, in full-width digits.
bool cell_number(std::string_view text, long& value) {
    std::string bytes;
    if (utf8_to_name(trimmed(text), bytes) != text_fault::none) return false;
    const std::optional<long> number = read_number(bytes, number_text::whole);
    if (number) value = *number;
    return number.has_value();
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
        switch (check_link(r, c)) {
            case link_fault::no_province: return no_province_text(quoted(c));
            case link_fault::own_province: return own_province_text(quoted(c));
            case link_fault::none: break;
        }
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
    if (!cell_number(text, value)) return "not a number";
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

std::string fields(std::size_t n) { return counted(static_cast<long>(n), "field", "fields"); }

int column_named(std::string_view heading) {
    const int column = column_of_heading(heading);
    return column < 0 ? UNKNOWN_COLUMN : column;
}

// Headings it does not know that are named in a note each; the rest are counted.
constexpr int UNKNOWN_NAMED = 3;
// Names kept with a blank at an edge that a note names; the rest are counted.
constexpr long EDGE_NAMED = 3;

// What the header says, gathered as its fields go by: where each known
// column is, and how many of the others there were.
struct header_reading {
    std::array<std::size_t, ALL_COLUMN_COUNT> at{};  // the field of each column, or NOT_GIVEN
    std::array<long, ALL_COLUMN_COUNT> given{};      // how often each column was given
    std::vector<std::string> unknown_named;          // the first headings it does not know
    long unknown = 0, empty = 0;                     // fields it ignores: headings it does not know, no heading
    std::size_t first_empty = 0;                     // the field of the first without a heading
    static constexpr std::size_t NOT_GIVEN = static_cast<std::size_t>(-1);

    header_reading() { at.fill(NOT_GIVEN); }

    void add(std::size_t i, std::string_view heading) {
        if (heading.empty()) {
            if (empty++ == 0) first_empty = i;
            return;
        }
        const int c = column_named(heading);
        if (c != UNKNOWN_COLUMN) {
            if (given[c]++ == 0) at[c] = i;
        } else if (unknown++ < UNKNOWN_NAMED) {
            unknown_named.emplace_back(heading);
        }
    }
};

struct csv_import final : csv_visitor {
    scenario_image& image;  // a copy of the caller's, which gets it only where all went well
    csv_outcome outcome;

    bool in_header = true, stopped = false, placed = false;
    header_reading header;
    std::size_t header_count = 0;  // the header's fields
    int header_line = 0;
    // The known columns by the field that holds them, in the order of the fields.
    std::vector<std::pair<std::size_t, int>> placed_columns;

    // The record being read: the cells of the known columns, and whether any
    // field holds anything.
    std::array<std::string, ALL_COLUMN_COUNT> cells;
    std::size_t next_placed = 0;
    bool any_value = false;
    long record_trimmed = 0;

    std::array<int, ENTRY_COUNT> row_line{};  // where each entry was given, or 0
    long rows_skipped = 0, cells_trimmed = 0;
    int first_skipped = 0, first_trimmed = 0;
    // The changed names that begin or end with a blank, which a hand-written
    // "1, 奥羽" gives without meaning to: the first few, and how many.
    std::vector<std::string> edge_named;
    long edge_names = 0;
    int first_edge = 0;

    explicit csv_import(scenario_image& changed) : image(changed) {}

    // Whether the next problem is listed: past the first few each is only
    // counted, and the text of one in every row of a long CSV is never made.
    bool listed() {
        if (outcome.problems.size() < LISTED_PROBLEMS) return true;
        ++outcome.problems_unlisted;
        return false;
    }
    void add(int line, std::string column, std::string what) {
        outcome.problems.push_back({line, std::move(column), std::move(what)});
    }
    void problem(int line, std::string column, std::string what) {
        if (listed()) add(line, std::move(column), std::move(what));
    }
    void note(int line, std::string column, std::string what) {
        outcome.notes.push_back({line, std::move(column), std::move(what)});
    }

    void field(int, std::size_t i, std::string_view text, bool quoted) override {
        if (stopped) return;
        // Blanks around an unquoted heading, number or links cell are no part
        // of it. A name keeps them: every writer of RFC 4180 writes " 奥羽"
        // unquoted, and means the blank.
        const std::string_view bare = quoted ? text : trimmed(text);
        any_value = any_value || !bare.empty();
        if (in_header) {
            header.add(i, bare);
            record_trimmed += bare.size() != text.size();
            return;
        }
        if (next_placed < placed_columns.size() && placed_columns[next_placed].first == i) {
            const int c = placed_columns[next_placed++].second;
            cells[c] = kind_of(c) == column_kind::name ? text : bare;
        }
    }

    void end(int line, std::size_t count, std::string_view fault) override {
        const bool empty_row = fault.empty() && !any_value;
        if (!stopped && !empty_row) {
            if (!fault.empty() && listed()) add(line, "", std::string(fault));
            if (in_header) {
                // A header that is no record leaves nothing to read the rows by.
                stopped = !fault.empty();
                if (fault.empty()) take_header(line, count);
            } else if (placed && fault.empty()) {
                read_row(line, count);
            }
            if (fault.empty() && record_trimmed > 0) {
                if (cells_trimmed == 0) first_trimmed = line;
                cells_trimmed += record_trimmed;
            }
        } else if (!stopped) {
            if (rows_skipped++ == 0) first_skipped = line;
            if (in_header) header = header_reading();
        }
        next_placed = 0;
        any_value = false;
        record_trimmed = 0;
        for (std::string& cell : cells) cell.clear();
    }

    // Where the rows' cells are; whether they can be placed at all.
    void take_header(int line, std::size_t count) {
        in_header = false;
        header_line = line;
        header_count = count;
        for (int c = 0; c < ALL_COLUMN_COUNT; ++c) {
            if (header.given[c] == 0) continue;
            placed_columns.emplace_back(header.at[c], c);
            if (header.given[c] == 2) problem(line, column_headings()[c], "column given twice");
            if (header.given[c] > 2) {
                problem(line, column_headings()[c], "column given " + std::to_string(header.given[c]) + " times");
            }
        }
        std::sort(placed_columns.begin(), placed_columns.end());
        placed = header.given[NUMBER_COLUMN] > 0;
        if (!placed) problem(line, column_headings()[NUMBER_COLUMN], "the header lacks this column");
    }

    void read_row(int line, std::size_t count) {
        if (count != header_count) {
            if (listed()) add(line, "", fields(count) + " where the header has " + fields(header_count));
            return;
        }
        long number = 0;
        if (!cell_number(cells[NUMBER_COLUMN], number) || number < 1 || number > ENTRY_COUNT) {
            if (listed()) add(line, column_headings()[NUMBER_COLUMN], "not a row number from 1 to 16");
            return;
        }
        const int r = static_cast<int>(number - 1);
        if (row_line[r] != 0) {
            if (listed()) {
                add(line, column_headings()[NUMBER_COLUMN],
                    "row " + std::to_string(number) + " given again, first on line " + std::to_string(row_line[r]));
            }
            return;
        }
        row_line[r] = line;
        int changed = 0;
        for (const auto& [at, c] : placed_columns) {
            if (c == NUMBER_COLUMN) continue;
            const std::string before = stored_cell(c, r, image);
            std::string what = apply_cell(c, r, cells[c], image);
            if (!what.empty()) {
                problem(line, column_headings()[c], std::move(what));
            } else if (stored_cell(c, r, image) != before) {
                ++changed;
                if (kind_of(c) == column_kind::name) note_edge_blanks(line, c, r);
            }
        }
        outcome.cells_changed += changed;
        outcome.rows_changed += changed > 0;
    }

    void note_edge_blanks(int line, int c, int r) {
        const std::string name = cell_text(c, r, image);
        if (!has_edge_blanks(name)) return;
        if (edge_names++ == 0) first_edge = line;
        if (edge_names <= EDGE_NAMED) {
            edge_named.push_back("row " + std::to_string(r + 1) + " " + column_headings()[c] + " \"" + name + "\"");
        }
    }

    // The notes, each said once: what was ignored, dropped and skipped.
    void add_notes() {
        for (const std::string& name : header.unknown_named) note(header_line, name, "no such column; it is ignored");
        if (header.unknown > UNKNOWN_NAMED) {
            note(header_line, "",
                 counted(header.unknown - UNKNOWN_NAMED, "more column", "more columns") +
                     " with a heading it does not know ignored");
        }
        if (header.empty == 1) {
            note(header_line, "",
                 "field " + std::to_string(header.first_empty + 1) + " has no heading; its column is ignored");
        } else if (header.empty > 1) {
            note(header_line, "",
                 std::to_string(header.empty) + " fields have no heading (the first is field " +
                     std::to_string(header.first_empty + 1) + "); their columns are ignored");
        }
        if (cells_trimmed > 0) {
            note(first_trimmed, "",
                 "blanks around " + counted(cells_trimmed, "unquoted heading", "unquoted headings") +
                     " dropped; a quoted cell keeps them");
        }
        if (edge_names > 0) {
            std::string named;
            for (const std::string& n : edge_named) named += (named.empty() ? "" : ", ") + n;
            if (edge_names > EDGE_NAMED) named += ", and " + std::to_string(edge_names - EDGE_NAMED) + " more";
            note(first_edge, "",
                 counted(edge_names, "name begins or ends", "names begin or end") +
                     " with a blank, kept as written: " + named);
        }
        if (rows_skipped > 0) {
            note(first_skipped, "",
                 counted(rows_skipped, "row", "rows") + " whose cells are all empty skipped, as blank lines are");
        }
    }

    void read(std::string_view text) {
        read_csv(text, csv_separator(text), *this);
        if (in_header && !stopped) {
            problem(1, column_headings()[NUMBER_COLUMN], "the header lacks this column");
        }
        add_notes();
    }
};

}  // namespace

bool has_edge_blanks(std::string_view text) { return trimmed(text).size() != text.size(); }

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
        csv += csv_line(row, line_end, has_edge_blanks);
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
        if (text.encoding == csv_encoding::cp932) import.note(0, "", "not UTF-8, read as Shift_JIS (code page 932)");
        import.read(text.utf8);
    }
    if (import.outcome.failed()) import.outcome.cells_changed = import.outcome.rows_changed = 0;
    else image = changed;
    return import.outcome;
}
