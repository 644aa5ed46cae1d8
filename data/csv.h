// CSV as RFC 4180 has it: fields separated by commas, records by line ends
// (CRLF, or LF alone); a field in double quotes may hold commas, line ends and
// quotes, each quote doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct csv_record {
    int line = 0;  // where the record starts, from 1
    std::vector<std::string> fields;
    std::string fault;  // why the text is no record, or empty
};

// Splits text into records of fields parted by separator. A UTF-8 byte order
// mark at the start is skipped, and empty lines hold no record. A malformed
// record is kept with its fault, and reading goes on at the next line.
std::vector<csv_record> read_csv(std::string_view text, char separator = ',');

// The separator that the text's first record, its header, uses: a tab where
// it holds tabs and no comma, as tab-separated text has it; else a comma.
char csv_separator(std::string_view text);

// One record ended by line_end, a field quoted only where it must be.
std::string csv_line(const std::vector<std::string>& fields, std::string_view line_end = "\n");
