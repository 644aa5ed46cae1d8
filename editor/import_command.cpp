#include <cstdio>
#include <string>

#include "console/terminal.h"
#include "data/data_file.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"

namespace {

constexpr std::size_t CSV_LIMIT = 1 << 20;  // a thousand times what sixteen rows need

// Why the save failed, or nullptr where it did not. No default: a new
// outcome of the save does not compile until it is given its message here.
const char* save_failure(write_result result) {
    switch (result) {
        case write_result::cannot_open: return "cannot be opened for writing; it was left as it was";
        case write_result::cannot_write: return "could not be saved; a step of the writing failed";
        case write_result::written: return nullptr;
    }
    return nullptr;
}

void print_problem(const char* csv_name, const csv_problem& p) {
    const std::string where = std::string(csv_name) + ":" + std::to_string(p.line) + ": ";
    print_line(stderr, where, p.column.empty() ? p.what : p.column + ": " + p.what);
}

}  // namespace

int run_import(int count, char** args) {
    if (count < 1 || count > 2) return usage_error("--import CSV [FILE]");
    const char* csv_name = args[0];
    const char* name = count == 2 ? args[1] : DATA_FILE_NAME;

    std::string csv;
    if (!read_input(csv_name, csv, CSV_LIMIT + 1)) {
        print_text(stderr, "zerariri: " + std::string(csv_name) + ": cannot be read\n");
        return 1;
    }
    if (csv.size() > CSV_LIMIT) {
        print_text(stderr, "zerariri: " + std::string(csv_name) + ": longer than " + std::to_string(CSV_LIMIT) + " bytes\n");
        return 1;
    }
    // A data file that does not exist yet starts from the built-in scenario.
    if (file_exists(name) && !load_tables(name)) return 1;

    const std::vector<csv_problem> problems = csv_to_tables(csv);
    for (const csv_problem& p : problems) print_problem(csv_name, p);
    if (!problems.empty()) return 1;

    if (const char* failure = save_failure(write_file(name, tables_image()))) {
        print_text(stderr, "zerariri: " + std::string(name) + ": " + failure + "\n");
        return 1;
    }
    return 0;
}
