#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"
#include "data/file_outcome.h"
#include "data/name_text.h"
#include "data/scenario_image.h"
#include "editor/command_io.h"
#include "editor/counted.h"
#include "editor/scenario_cells.h"
#include "editor/scenario_check.h"
#include "editor/scenario_csv.h"
#include "editor/scenario_faults.h"
#include "editor/text_commands.h"

namespace {

constexpr std::size_t DUMP_WIDTH = 16;  // bytes a line

// Each byte as a blank and two hexadecimal digits.
std::string hex_bytes(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, " %02x", static_cast<unsigned char>(c));
        out += digits;
    }
    return out;
}

// bytes, which start at offset in the file, as lines of the offset and the
// bytes in hexadecimal: a changed byte changes its line, whatever it is.
std::string hex_dump(std::string_view bytes, std::size_t offset) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += DUMP_WIDTH) {
        char at[16];
        std::snprintf(at, sizeof at, "%08zx ", offset + i);
        out += at + hex_bytes(bytes.substr(i, DUMP_WIDTH)) + "\n";
    }
    return out;
}

std::string comment(std::string_view text) { return "# " + std::string(text) + "\n"; }

// The text cells whose bytes their CSV cell does not give back: bytes behind
// the terminator, bytes that are no character (which the cell shows as
// U+FFFD), a character that typing gives as other bytes. A line each, with
// every byte of the field, so that a change of those shows too.
std::string fields_beyond_csv(std::string_view bytes) {
    const scenario_image image = image_from(bytes);
    std::string out;
    for (const image_cell& cell : image_cells()) {
        if (!is_text_cell(cell)) continue;
        const std::string_view field = cell_bytes(cell, bytes), text = cell_stored(cell, bytes);
        std::string typed;
        const bool given_back = utf8_to_name(name_to_utf8(text), typed) == text_fault::none && typed == text;
        if (given_back && field.find_first_not_of('\0', text.size()) == std::string_view::npos) continue;
        out += comment(cell_place(cell, image) + ":" + hex_bytes(field));
    }
    return out;
}

// Everything that can be read of a data file's bytes, as text.
std::string as_text(std::string_view bytes, bool whole) {
    if (bytes.size() < IMAGE_SIZE) {
        return comment(reason_words(too_short("", bytes.size())) + "; the whole file in hexadecimal") +
               hex_dump(bytes, 0);
    }
    std::vector<std::string> problems;
    for (const finding& f : check_file(bytes.substr(0, IMAGE_SIZE + 1))) {
        if (!f.note) problems.push_back(f.text);
    }
    std::string out;
    if (!problems.empty()) {
        const std::size_t more = problems.size() - 1;
        out += comment(problems.front() +
                       (more == 0 ? "" : "; and " + counted(static_cast<long>(more), "more problem", "more problems")));
    }
    out += image_to_csv(image_from(bytes));
    if (const std::string beyond = fields_beyond_csv(bytes); !beyond.empty()) {
        out += comment("the fields that hold more than their cells show, in hexadecimal") + beyond;
    }
    if (bytes.size() > IMAGE_SIZE) {
        out += comment("the bytes after the tables, in hexadecimal");
        out += hex_dump(bytes.substr(IMAGE_SIZE), IMAGE_SIZE);
        if (!whole) out += comment("and more, not read");
    }
    return out;
}

}  // namespace

// git stops a whole log at a textconv that fails, so this one always writes
// text and succeeds; only output that cannot be written fails it.
int run_textconv(int count, char** args) {
    if (count != 1) return usage_error("--textconv FILE");
    std::string bytes, text;
    // What is more than the limit is shown as far as it was read.
    if (const file_outcome read = read_input(args[0], bytes); read.ok() || read.result == file_result::too_long) {
        text = as_text(bytes, read.ok());
    } else {
        text = comment("cannot be read: " + reason_words(read));
    }
    if (!write_to_stdout(text)) {
        std::fputs("zerariri: cannot write the text to standard output\n", stderr);
        return 1;
    }
    return 0;
}
