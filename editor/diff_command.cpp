/*
 * Compares two data files cell by cell, then the bytes after their tables, and prints a line for
 * each difference with the first file's side on the left. Both files are read before any
 * difference is printed, and the exit status tells alike, different and trouble apart.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/exit_status.h"
#include "editor/scenario_cells.h"
#include "editor/text_commands.h"

int run_diff(int count, char** args) {
    if (count != 2) return usage_error("--diff A B");
    std::string a, b;
    for (const auto& [name, bytes] : {std::pair{args[0], &a}, std::pair{args[1], &b}}) {
        if (const file_outcome read = read_whole_file(name, *bytes); !read.ok())
            return refuse(read, exit_status::trouble);
    }
    // Both hold at least IMAGE_SIZE bytes, as read_whole_file refuses shorter ones; the substr
    // calls below rely on that too.
    const scenario_image old_image = image_from(a), new_image = image_from(b);
    // The lines leave in one block rather than in a write each.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    bool differ = false;
    for (const image_cell& cell : image_cells()) {
        if (cell_bytes(cell, a) == cell_bytes(cell, b)) continue;
        differ = true;
        const std::string place = cell_place(cell, old_image) + ": ";
        // The bytes differ but the values are the same, so old and new would print alike.
        if (cell_stored(cell, a) == cell_stored(cell, b)) {
            print_line(stdout, "", place + "the bytes behind its end differ");
        } else {
            print_line(stdout, "", place + cell_value(cell, old_image) + " → " + cell_value(cell, new_image));
        }
    }
    if (a.substr(IMAGE_SIZE) != b.substr(IMAGE_SIZE)) {
        differ = true;
        // Tails of equal size would otherwise read as unchanged.
        const std::string other = a.size() == b.size() ? "other " : "";
        print_line(stdout, "", "after the tables: " + tail_size(a) + " → " + other + tail_size(b));
    }
    if (std::fflush(stdout) != 0) {
        std::fputs("zerariri: cannot write the differences to standard output\n", stderr);
        return exit_status::trouble;
    }
    return differ ? exit_status::found : exit_status::done;
}
