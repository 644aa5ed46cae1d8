#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv.h"
#include "data/data_file_name.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "data/scenario_image.h"
#include "editor/column_headings.h"
#include "editor/command_io.h"
#include "editor/counted.h"
#include "editor/exit_status.h"
#include "editor/git_repository.h"
#include "editor/scenario_cells.h"
#include "editor/scenario_csv.h"
#include "editor/text_commands.h"

namespace {

// What the two sides are called, in the words of what git is doing.
struct side_words {
    const char* ours;  // in a conflict's line: "ours 99, theirs 77"
    const char* theirs;
    const char* kept;    // "the conflicting cells keep ours"
    const char* listed;  // "theirs are in rida.ini.conflicts.csv"
};
constexpr side_words MERGE_WORDS{"ours", "theirs", "ours", "theirs are"};
// A rebase replays the user's commits onto the branch it fetched: git's
// "ours" is that branch, and "theirs" the user's own commit.
constexpr side_words REBASE_WORDS{"upstream", "your commit", "upstream's values", "your commit's values are"};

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
    std::string file;    // the file's name, to begin each line
    const side_words* words = &MERGE_WORDS;
    int taken = 0, conflicts = 0;
    std::vector<image_cell> conflicting;  // the cells, in the CSV's order

    void conflict(const std::string& place, const std::string& o, const std::string& t, const std::string& b) {
        ++conflicts;
        print_line(stderr, file,
                   "conflict: " + place + ": " + words->ours + " " + o + ", " + words->theirs + " " + t + ", was " + b +
                       "; " + words->ours + " kept");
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
                    conflicting.push_back(cell);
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

    // The conflicting cells as a CSV that --import takes: theirs under each
    // heading, ours and base beside it in columns the import ignores. A row's
    // other columns hold what the file holds, so they change nothing.
    std::string conflicts_csv() const {
        std::vector<int> columns;
        std::vector<int> rows;
        for (const image_cell& c : conflicting) {
            if (std::find(columns.begin(), columns.end(), c.column) == columns.end()) columns.push_back(c.column);
            if (std::find(rows.begin(), rows.end(), c.row) == rows.end()) rows.push_back(c.row);
        }
        std::sort(columns.begin(), columns.end());
        const auto& headings = column_headings();
        std::vector<std::string> header = {headings[0]};
        for (const int c : columns) {
            header.insert(header.end(),
                          {headings[c], std::string(words->ours) + ":" + headings[c], "was:" + headings[c]});
        }
        std::string csv = csv_line(header, "\n", has_edge_blanks);
        const scenario_image base_image = image_from(base), ours_image = image_from(ours),
                             theirs_image = image_from(theirs), result_image = image_from(result);
        for (const int r : rows) {
            std::vector<std::string> line = {std::to_string(r + 1)};
            for (const int c : columns) {
                const bool conflicts_here =
                    std::any_of(conflicting.begin(), conflicting.end(),
                                [&](const image_cell& x) { return x.row == r && x.column == c; });
                if (conflicts_here) {
                    line.insert(line.end(), {cell_text(c, r, theirs_image), cell_text(c, r, ours_image),
                                             cell_text(c, r, base_image)});
                } else {
                    line.insert(line.end(), {cell_text(c, r, result_image), "", ""});
                }
            }
            csv += csv_line(line, "\n", has_edge_blanks);
        }
        return csv;
    }
};

// Saves what a merge leaves for the conflicting cells beside the file;
// whether it is there.
bool save_conflicts(const std::string& name, const std::string& csv) {
    const looked_up_file file = look_up_file(name.c_str());
    file_outcome saved = write_file(*file, csv, nullptr, old_file::drop);
    name_file(saved, name);
    if (!saved.ok()) refuse(saved);
    return saved.ok();
}

}  // namespace

int run_merge(int count, char** args) {
    if (count != 3 && count != 4) return usage_error("--merge BASE OURS THEIRS [PATH]");
    const char* ours_name = args[1];
    // git's driver is given the file's own path (%P), as OURS is a temporary
    // file of git's: the lines name it, the conflicts go beside it, and the
    // sides are called as the operation git runs calls them.
    const std::string path = count == 4 ? args[3] : ours_name;
    // Looked up once, for its read and its save.
    const looked_up_file ours_file = look_up_file(ours_name);
    merge m;
    for (const file_outcome& read : {read_whole_file(args[0], m.base), read_whole_file(ours_name, *ours_file, m.ours),
                                     read_whole_file(args[2], m.theirs)}) {
        if (!read.ok()) return refuse(read, exit_status::trouble);
    }
    // What was read of OURS, so that a save made into it meanwhile is not lost.
    const file_stamp read = stamp_of_read(m.ours, m.ours.size());
    m.result = m.ours;
    m.file = path + ": ";
    if (count == 4 && git_is_rebasing()) m.words = &REBASE_WORDS;
    m.merge_cells();
    m.merge_tail();

    if (m.result != m.ours) {
        // OURS as it was is the result with BASE's values in the cells taken, so
        // no OURS~ is kept: git's temporary OURS would leave it behind.
        // Its temporary file is named after the file merged, as git's OURS has a
        // new name each time: the next merge of it removes what one killed left.
        const std::size_t slash = path.find_last_of('/');
        file_outcome saved = write_file(*ours_file, m.result, &read, old_file::drop,
                                        slash == std::string::npos ? path : path.substr(slash + 1));
        name_file(saved, ours_name);
        if (!saved.ok()) {
            const int status = saved.result == file_result::changed      ? exit_status::found
                               : saved.result == file_result::not_synced ? exit_status::not_synced
                                                                         : exit_status::trouble;
            return refuse(saved, status);
        }
    }
    print_line(stderr, m.file,
               counted(m.taken, "change", "changes") + " merged in, " + counted(m.conflicts, "conflict", "conflicts") +
                   (m.result == m.ours ? "; the file was left as it was" : ""));
    if (m.conflicting.empty()) return m.conflicts > 0 ? exit_status::found : exit_status::done;
    const std::string csv = path + CONFLICTS_SUFFIX;
    if (save_conflicts(csv, m.conflicts_csv())) {
        const std::string import = "zerariri --import " + csv + (path == DEFAULT_DATA_FILE_NAME ? "" : " " + path);
        print_line(stderr, m.file,
                   std::string("the conflicting cells keep ") + m.words->kept + "; " + m.words->listed + " in " + csv +
                       ", which " + import + " takes");
    }
    return exit_status::found;
}
