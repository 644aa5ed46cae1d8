#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/terminal.h"
#include "data/data_file_name.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/counted.h"
#include "editor/exit_status.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"
#include "text/visible_text.h"

namespace {

// What a signal that ends the import after the file got the new data says;
// made before the save, as the handler may only write it.
std::string replaced_note;
std::string_view note_if_replaced() { return file_was_replaced() ? std::string_view(replaced_note) : ""; }

void print_problem(const char* csv_name, const csv_problem& p, bool note) {
    std::string where = csv_name;
    if (p.line > 0) where += ":" + std::to_string(p.line);
    where += note ? ": note: " : ": ";
    print_line(stderr, where, p.column.empty() ? p.what : p.column + ": " + p.what);
}

// What a CSV has against it first, for that is what keeps it out; then what
// was ignored or dropped in reading it.
void print_outcome(const char* csv_name, const csv_outcome& outcome) {
    for (const csv_problem& p : outcome.problems) print_problem(csv_name, p, false);
    if (outcome.problems_unlisted > 0) {
        print_line(stderr, std::string(csv_name) + ": ",
                   counted(outcome.problems_unlisted, "more problem", "more problems") + " not listed");
    }
    for (const csv_problem& p : outcome.notes) print_problem(csv_name, p, true);
}

void print_dropped(const std::string& file, std::uint64_t size) {
    if (size <= IMAGE_SIZE) return;
    print_line(stderr, file,
               std::to_string(size - IMAGE_SIZE) + " bytes after the " + std::to_string(IMAGE_SIZE) +
                   " of the tables dropped");
}

}  // namespace

int run_import(int count, char** args) {
    if (count < 1 || count > 2) return usage_error("--import CSV [FILE]");
    const char* csv_name = args[0];
    const char* name = count == 2 ? args[1] : DEFAULT_DATA_FILE_NAME;
    const std::string file = std::string(name) + ": ";
    // "-" as the data file makes the import a filter: the image in, the image out.
    const bool filter = std::string_view(name) == "-";
    if (filter && std::string_view(csv_name) == "-") return usage_error("--import CSV [FILE] (only one of them -)");

    std::string csv;
    if (const file_outcome read = read_input(csv_name, csv); !read.ok()) return refuse(read);
    // Looked up once, for its read and its save.
    const looked_up_file data_file = filter ? nullptr : look_up_file(name);
    // A data file that does not exist yet starts from the built-in scenario.
    const bool exists = filter || file_exists(*data_file);
    std::uint64_t size = IMAGE_SIZE;
    scenario_image image = built_in_scenario();
    if (exists) {
        const file_outcome read = filter ? read_image_of_standard_input(image)
                                         : read_image(name, *data_file, image, size);
        if (!read.ok()) return refuse(read);
    }
    // A filter reads its input to the end, as the file form knows the file's size.
    if (filter) size += rest_of_standard_input();
    const std::string before = image_bytes(image);

    const csv_outcome outcome = csv_to_image(csv, image);
    print_outcome(csv_name, outcome);
    if (outcome.failed()) return 1;

    const std::string changed = counted(outcome.cells_changed, "cell", "cells") + " changed in " +
                                counted(outcome.rows_changed, "row", "rows");
    if (filter) {
        if (!write_to_stdout(image_bytes(image))) {
            std::fputs("zerariri: cannot write the data file to standard output\n", stderr);
            return 1;
        }
        print_line(stderr, file, changed);
        print_dropped(file, size);
        return 0;
    }
    // A file whose tables stay as they were is not touched at all.
    if (exists && image_bytes(image) == before) {
        print_line(stderr, file, "no cell changed; the file was left as it was");
        return 0;
    }
    // What was read (or that nothing was there), to find another writer that came in between.
    const file_stamp read = exists ? stamp_of_read(before, size) : stamp_of_read("", 0);
    replaced_note = "zerariri: " + visible_text(name) +
                    ": the file was replaced by the import before a signal ended it\n";
    on_ending_signal(note_if_replaced);
    file_outcome saved = write_file(*data_file, image_bytes(image), &read);
    name_file(saved, name);
    if (!saved.ok())
        return refuse(saved, saved.result == file_result::not_synced ? exit_status::not_synced : exit_status::failed);
    print_line(stderr, file, exists ? changed : changed + " of the built-in scenario, saved as a new file");
    print_dropped(file, size);
    return 0;
}
