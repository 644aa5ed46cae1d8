/*
 * Reads a data file's image, turns all of it into CSV text in one of two forms, and only then
 * writes that to standard output.
 */
#include <cstdio>
#include <string_view>

#include "console/terminal.h"
#include "data/data_file_name.h"
#include "editor/command_io.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"

int run_export(int count, char** args) {
    csv_form form = csv_form::exact;
    const char* name = DEFAULT_DATA_FILE_NAME;
    int names = 0;
    for (int i = 0; i < count; ++i) {
        // Taken in any position; every other word, a mistyped option too, counts as a file name.
        if (std::string_view(args[i]) == "--excel") form = csv_form::spreadsheet;
        else name = args[i], ++names;
    }
    if (names > 1) return usage_error("--export [--excel] [FILE]");
    scenario_image image;
    if (const file_outcome read = read_image(name, image); !read.ok()) return refuse(read);
    const std::string csv = image_to_csv(image, form);
    use_binary(stdout);  // the same bytes on every system; a console shows the text
    // Flushed before the status is chosen: a full disk may show only as buffered bytes leave.
    if (!print_data(stdout, csv) || std::fflush(stdout) != 0) {
        print_text(stderr, "zerariri: cannot write the CSV to standard output\n");
        return 1;
    }
    return 0;
}
