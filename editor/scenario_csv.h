// A scenario as CSV: a header of the column headings, then one row per entry
// with its number, its names as text, its numbers as stored, its links as
// their letters and the game's own values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/scenario_image.h"

// A cell of image as the CSV holds it, UTF-8: column 0 is the entry number,
// column f + 1 field index f, then the columns of column_headings.h.
std::string cell_text(int column, int r, const scenario_image& image);

// exact: UTF-8 with LF line ends, every cell as cell_text has it, for git and
// scripts. spreadsheet: what a spreadsheet on a Japanese Windows opens as it
// is: a UTF-8 byte order mark, CRLF, a name that it would read as a value or
// run as a formula written as the text formula ="name", and a links cell that
// it would run behind a '; csv_to_image reads both back as the text. Both
// quote a name that begins or ends with a blank, which the import would drop.
enum class csv_form { exact, spreadsheet };
// Whether text begins or ends with a blank (ASCII, a tab, an ideographic
// space), which a reader of CSV or of a message could not see.
bool has_edge_blanks(std::string_view text);
std::string image_to_csv(const scenario_image& image, csv_form form = csv_form::exact);

struct csv_problem {
    int line;            // from 1; 0 for the text as a whole
    std::string column;  // UTF-8; empty where no column is meant
    std::string what;
};

// At most this many problems are listed: a CSV of a megabyte may have one
// in each of a million cells, and the first few say what to mend.
constexpr std::size_t LISTED_PROBLEMS = 20;

struct csv_outcome {
    std::vector<csv_problem> problems;  // what keeps the CSV out, the first of them in the order of the text
    long problems_unlisted = 0;         // how many more there were
    std::vector<csv_problem> notes;     // worth saying, no reason to refuse the CSV: each kind once
    int cells_changed = 0, rows_changed = 0;
    bool failed() const { return !problems.empty(); }
};

// Applies CSV of that form to image: UTF-8, or code page 932 where the
// whole text is that (and a note says so); comma- or tab-separated as its
// header is; lines ended by CRLF, LF or CR. Rows are found by their number,
// in any order; the header names the columns given, and a column it does not
// know is ignored with a note. Blanks around a cell that is not quoted are
// dropped, and a row whose cells are all empty is skipped as a blank line is.
// A cell whose text is what image_to_csv() writes for it, or a number of the
// value stored, stays as it is; any other must pass the entry rules, and is
// stored as cell entry stores it. Where there is a problem, image is left as
// it was. The memory it takes beyond the text does not grow with the text's
// width: its notes say how many columns, rows or cells each is about.
csv_outcome csv_to_image(std::string_view bytes, scenario_image& image);
