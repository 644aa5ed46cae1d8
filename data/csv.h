// CSV as RFC 4180 has it: fields separated by commas, records by line ends
// (CRLF, LF alone, or CR alone as old Macintosh programs write them); a field
// in double quotes may hold commas, line ends and quotes, each quote doubled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The size of the line end at text[i]: 2 for CRLF, 1 for LF or CR, else 0.
constexpr std::size_t line_end_at(std::string_view text, std::size_t i) {
    if (i >= text.size() || (text[i] != '\n' && text[i] != '\r')) return 0;
    return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// What a reader of CSV is handed, one record at a time, so that a record of
// any width costs no more memory than its widest field.
class csv_visitor {
public:
    virtual ~csv_visitor() = default;
    // Field i (from 0) of the record that starts on line (from 1); text is
    // the field's content, its quotes taken off, and lives only for the call.
    virtual void field(int line, std::size_t i, std::string_view text, bool quoted) = 0;
    // The record's end: its field count, and why the text is no record, or
    // empty. After a fault the rest of the line is skipped.
    virtual void end(int line, std::size_t count, std::string_view fault) = 0;
};

// Reads text record by record. A UTF-8 byte order mark at the start is
// skipped, and empty lines hold no record.
void read_csv(std::string_view text, char separator, csv_visitor& visitor);

struct csv_record {
    int line = 0;  // where the record starts, from 1
    std::vector<std::string> fields;
    std::string fault;  // why the text is no record, or empty
};

// The same, every record kept whole: for text known to be small.
std::vector<csv_record> read_csv(std::string_view text, char separator = ',');

// The separator that the text's first record, its header, uses: a tab where
// it holds tabs and no comma, as tab-separated text has it; else a comma.
char csv_separator(std::string_view text);

// One record ended by line_end. A field is quoted where it must be, and
// where quote_also says so (for a reader that drops unquoted blanks).
std::string csv_line(const std::vector<std::string>& fields, std::string_view line_end = "\n",
                     bool (*quote_also)(std::string_view) = nullptr);
