/*
 * Reads one data file, the default where none is named, turns its image into a dot graph and
 * writes that to standard output; a failed read ends the run before any of the graph is written.
 */
#include <cstdio>

#include "console/terminal.h"
#include "data/data_file_name.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/scenario_map.h"
#include "editor/text_commands.h"

int run_map(int count, char** args) {
    if (count > 1) return usage_error("--map [FILE]");
    scenario_image image;
    if (const file_outcome read = read_image(count == 1 ? args[0] : DEFAULT_DATA_FILE_NAME, image); !read.ok()) {
        return refuse(read);
    }
    const std::string dot = scenario_map_dot(image);
    use_binary(stdout);  // UTF-8 with LF line ends, as dot reads it on every system
    // The flush is checked too, as buffered bytes may fail only when they leave the process.
    if (std::fwrite(dot.data(), 1, dot.size(), stdout) != dot.size() || std::fflush(stdout) != 0) {
        std::fputs("zerariri: cannot write the graph to standard output\n", stderr);
        return 1;
    }
    return 0;
}
