// The tables as CSV: a header of the column headings, then one row per entry
// with its number, its names as text and its numbers as stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A cell as the CSV holds it, UTF-8: column 0 is the entry number, column
// f + 1 field index f.
std::string cell_text(int column, int r);

std::string tables_to_csv();

struct csv_problem {
    int line;
    std::string column;  // UTF-8; empty where the line is no record at all
    std::string what;
};

// Applies CSV of that form to the tables. Rows are found by their number, in
// any order; the header names the columns given. A cell whose text is what
// tables_to_csv() writes for it stays as it is; any other must pass the entry
// rules, and is stored as cell entry stores it. Every problem is returned;
// where there is one, the tables are left as they were.
std::vector<csv_problem> csv_to_tables(std::string_view text);
