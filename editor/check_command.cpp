#include <cstdio>
#include <string>

#include "data/data_file_name.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/exit_status.h"
#include "editor/scenario_check.h"
#include "editor/text_commands.h"

int run_check(int count, char** args) {
    if (count > 1) return usage_error("--check [FILE]");
    const char* name = count == 1 ? args[0] : DEFAULT_DATA_FILE_NAME;
    std::string bytes;
    if (const file_outcome read = read_input(name, bytes); !read.ok()) return refuse(read, exit_status::trouble);
    // One byte more than the image tells a longer file from a whole one.
    bool problems = false;
    for (const finding& f : check_file(std::string_view(bytes).substr(0, IMAGE_SIZE + 1))) {
        print_line(stdout, std::string(name) + (f.note ? ": note: " : ": "), f.text);
        problems = problems || !f.note;
    }
    // A report that did not arrive is no verdict, whatever it would have said.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("zerariri: cannot write the findings to standard output\n", stderr);
        return exit_status::trouble;
    }
    return problems ? exit_status::found : exit_status::done;
}
