#include <cstdio>
#include <string>
#include <string_view>

#include "data/file_read.h"
#include "data/file_write.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/counted.h"
#include "editor/scenario_cells.h"
#include "editor/text_commands.h"

namespace {

constexpr int CONFLICT_STATUS = 1, TROUBLE_STATUS = 2, NOT_SYNCED_STATUS = 3;

enum class merged { ours, theirs, conflict };

// Ours where theirs left the part as base has it or made it what ours has;
// theirs where only they changed it; a conflict where both changed it, and
// differently.
merged merge_part(std::string_view base, std::string_view ours, std::string_view theirs) {
    if (theirs == base || theirs == ours) return merged::ours;
    if (ours == base) return merged::theirs;
    return merged::conflict;
}

// A cell that both sides changed conflicts only where they gave it different
// values: bytes changed behind a name's end alone are no new value, and go
// with the side that changed the value.
merged merge_cell(const image_cell& cell, std::string_view base, std::string_view ours, std::string_view theirs) {
    const merged by_bytes = merge_part(cell_bytes(cell, base), cell_bytes(cell, ours), cell_bytes(cell, theirs));
    if (by_bytes != merged::conflict) return by_bytes;
    return merge_part(cell_stored(cell, base), cell_stored(cell, ours), cell_stored(cell, theirs));
}

struct merge {
    std::string base, ours, theirs;
    std::string result;  // ours, with what is taken from theirs
    std::string file;    // ours's name, to begin each line
    int taken = 0, conflicts = 0;

    void conflict(const std::string& place, const std::string& o, const std::string& t, const std::string& b) {
        ++conflicts;
        print_line(stderr, file, "conflict: " + place + ": ours " + o + ", theirs " + t + ", was " + b + "; ours kept");
    }

    void merge_cells() {
        const scenario_image base_image = image_from(base), ours_image = image_from(ours),
                             theirs_image = image_from(theirs);
        for (const image_cell& cell : image_cells()) {
            switch (merge_cell(cell, base, ours, theirs)) {
                case merged::ours: break;
                case merged::theirs:
                    result.replace(cell.offset, cell.size, cell_bytes(cell, theirs));
                    ++taken;
                    break;
                case merged::conflict:
                    conflict(cell_place(cell, ours_image), cell_value(cell, ours_image), cell_value(cell, theirs_image),
                             cell_value(cell, base_image));
                    break;
            }
        }
    }

    // What follows the tables is one part of its own.
    void merge_tail() {
        const auto tail = [](std::string_view file) { return file.substr(IMAGE_SIZE); };
        switch (merge_part(tail(base), tail(ours), tail(theirs))) {
            case merged::ours: break;
            case merged::theirs:
                result.replace(IMAGE_SIZE, std::string::npos, tail(theirs));
                ++taken;
                break;
            case merged::conflict:
                conflict("after the tables", tail_size(ours), tail_size(theirs), tail_size(base));
                break;
        }
    }
};

}  // namespace

int run_merge(int count, char** args) {
    if (count != 3) return usage_error("--merge BASE OURS THEIRS");
    const char* ours_name = args[1];
    // Looked up once, for its read and its save.
    const looked_up_file ours_file = look_up_file(ours_name);
    merge m;
    for (const file_outcome& read : {read_whole_file(args[0], m.base), read_whole_file(ours_name, *ours_file, m.ours),
                                     read_whole_file(args[2], m.theirs)}) {
        if (!read.ok()) return refuse(read, TROUBLE_STATUS);
    }
    m.result = m.ours;
    m.file = std::string(ours_name) + ": ";
    m.merge_cells();
    m.merge_tail();

    const std::string outcome = counted(m.taken, "change", "changes") + " merged in, " +
                                counted(m.conflicts, "conflict", "conflicts");
    if (m.result == m.ours) {
        print_line(stderr, m.file, outcome + "; the file was left as it was");
        return m.conflicts > 0 ? CONFLICT_STATUS : 0;
    }
    // OURS as it was is the result with BASE's values in the cells taken, so
    // no OURS~ is kept: git's temporary OURS would leave it behind.
    file_outcome saved = write_file(*ours_file, m.result, nullptr, old_file::drop);
    saved.path = ours_name;
    if (!saved.ok()) return refuse(saved, saved.result == file_result::not_synced ? NOT_SYNCED_STATUS : TROUBLE_STATUS);
    print_line(stderr, m.file, outcome);
    return m.conflicts > 0 ? CONFLICT_STATUS : 0;
}
