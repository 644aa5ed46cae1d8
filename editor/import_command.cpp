#include <cstdio>
#include <string>
#include <string_view>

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
constexpr int NOT_SYNCED_STATUS = 3;

void print_problem(const char* csv_name, const csv_problem& p) {
    std::string where = csv_name;
    if (p.line > 0) where += ":" + std::to_string(p.line);
    where += p.note ? ": note: " : ": ";
    print_line(stderr, where, p.column.empty() ? p.what : p.column + ": " + p.what);
}

std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int run_import(int count, char** args) {
    if (count < 1 || count > 2) return usage_error("--import CSV [FILE]");
    const char* csv_name = args[0];
    const char* name = count == 2 ? args[1] : data_file_name();
    const std::string file = std::string(name) + ": ";
    // "-" as the data file makes the import a filter: the image in, the image out.
    const bool filter = std::string_view(name) == "-";
    if (filter && std::string_view(csv_name) == "-") return usage_error("--import CSV [FILE] (only one of them -)");

    std::string csv;
    if (!read_input(csv_name, csv, CSV_LIMIT + 1)) {
        print_cannot_read(csv_name);
        return 1;
    }
    if (csv.size() > CSV_LIMIT) {
        print_line(stderr, std::string(csv_name) + ": ", "longer than " + std::to_string(CSV_LIMIT) + " bytes");
        return 1;
    }
    // Looked up once, for its read and its save.
    const looked_up_file data_file = filter ? nullptr : look_up_file(name);
    // A data file that does not exist yet starts from the built-in scenario.
    const bool exists = filter || file_exists(*data_file);
    std::uint64_t size = IMAGE_SIZE;
    scenario_image image = built_in_scenario();
    if (exists && !(filter ? read_image(name, image) : read_image(name, *data_file, image, size))) return 1;
    const std::string before = image_bytes(image);

    const csv_outcome outcome = csv_to_image(csv, image);
    // A CSV may have a problem in each of a quarter of a million columns:
    // their lines leave in blocks, not in a write each.
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    for (const csv_problem& p : outcome.lines) print_problem(csv_name, p);
    std::fflush(stderr);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    if (outcome.failed()) return 1;

    const std::string changed = counted(outcome.cells_changed, "cell", "cells") + " changed in " +
                                counted(outcome.rows_changed, "row", "rows");
    if (filter) {
        if (!write_to_stdout(image_bytes(image))) {
            std::fputs("zerariri: cannot write the data file to standard output\n", stderr);
            return 1;
        }
        print_line(stderr, file, changed);
        return 0;
    }
    // A file whose tables stay as they were is not touched at all.
    if (exists && image_bytes(image) == before) {
        print_line(stderr, file, "no cell changed; the file was left as it was");
        return 0;
    }
    const write_result result = write_file(*data_file, image_bytes(image));
    if (const char* failure = save_failure(result)) {
        print_line(stderr, std::string("zerariri: ") + file, failure);
        return result == write_result::not_synced ? NOT_SYNCED_STATUS : 1;
    }
    print_line(stderr, file, exists ? changed : changed + " of the built-in scenario, saved as a new file");
    if (size > IMAGE_SIZE) {
        print_line(stderr, file,
                   std::to_string(size - IMAGE_SIZE) + " bytes after the " + std::to_string(IMAGE_SIZE) +
                       " of the tables dropped");
    }
    return 0;
}
