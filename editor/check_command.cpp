/*
 * Checks one data file, the named one or else the default, and prints a line for each finding. The
 * exit status tells a script the result without reading the lines.
 */
#include <cstdio>
#include <string>

#include "data/data_file.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/scenario_check.h"
#include "editor/text_commands.h"

namespace {

constexpr int PROBLEMS_STATUS = 1;
constexpr int UNREADABLE_STATUS = 2;

}  // namespace

int run_check(int count, char** args) {
    if (count > 1) return usage_error("--check [FILE]");
    const char* name = count == 1 ? args[0] : data_file_name();
    std::string bytes;
    // One byte more than the image tells a longer file from a whole one.
    if (const file_outcome read = read_input(name, bytes, IMAGE_SIZE + 1); !read.ok()) {
        return refuse(read, UNREADABLE_STATUS);
    }
    bool problems = false;
    for (const finding& f : check_file(bytes)) {
        print_line(stdout, std::string(name) + (f.note ? ": note: " : ": "), f.text);
        // Notes are printed but leave the status alone: two notes and nothing else still end with
        // 0.
        problems = problems || !f.note;
    }
    return problems ? PROBLEMS_STATUS : 0;
}
