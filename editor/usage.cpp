#include "editor/usage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/message_row.h"
#include "console/terminal.h"
#include "data/fields.h"
#include "editor/column_headings.h"
#include "editor/command_io.h"
#include "editor/table_screen.h"
#include "editor/text_commands.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

// Text to standard output, or a line on standard error where the device
// refuses it (a full disk, a closed pipe): printing is then no success.
int print(const std::string& text, const char* what) {
    // Without the flush a full disk could go unnoticed here, since text may still wait in stdio's
    // buffer after print_text.
    if (print_text(stdout, text) && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "zerariri: cannot write the %s to standard output\n", what);
    return 1;
}

int print_usage(int, char**) { return print(cp932_to_locale(usage_text()), "usage"); }
// These take nothing after them, as every command refuses what it does not
// take. The usage's forms look at the first argument alone, as they always have.
int print_help(int count, char**) {
    return count > 0 ? usage_error("--help") : print(cp932_to_locale(help_text()), "help");
}
int print_version(int count, char**) { return count > 0 ? usage_error("--version") : print(version_text(), "version"); }

// clang-format off
const program_form forms[] = {
    {{"/?", "?", "-?", "-h"}, "", msg::help_usage, print_usage},
    {{"/l", "-l"}, "[FILE]", msg::help_load, nullptr},
    {{}, "FILE", msg::help_file, nullptr},
    {{"--export"}, "[--excel] [FILE]", msg::help_export, run_export},
    {{"--import"}, "CSV [FILE]", msg::help_import, run_import},
    {{"--check"}, "[FILE]", msg::help_check, run_check},
    {{"--map"}, "[FILE]", msg::help_map, run_map},
    {{"--merge"}, "BASE OURS THEIRS", msg::help_merge, run_merge},
    {{"--diff"}, "A B", msg::help_diff, run_diff},
    {{"--textconv"}, "FILE", msg::help_textconv, run_textconv},
    {{"--git-setup"}, "[--global]", msg::help_git_setup, run_git_setup},
    {{"--help"}, "", msg::help_help, print_help},
    {{"--version"}, "", msg::help_version, print_version},
};
// clang-format on

// The forms and operands, as the first column of --help shows them.
std::string synopsis(const program_form& form) {
    std::string text;
    for (const char* f : form.forms) {
        // A form with fewer names than the array has room for leaves null pointers in the rest.
        if (f != nullptr) text += std::string(f) + " ";
    }
    text += form.operands;
    // Without operands the blank after the last name is left over: "--help " becomes "--help".
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

constexpr std::size_t DOES_COLUMN = 21;

// Text followed by blanks up to a column: the ideographic spaces of the
// Japanese help, and ASCII ones in the other languages.
std::string padded(const std::string& text, std::size_t column) {
    if (message_language() == 0) return covering(text, column);
    return text.size() < column ? text + std::string(column - text.size(), ' ') : text;
}

// A heading of --help, after an empty line.
std::string heading(msg name) { return "\n" + screen_message(name) + "\n"; }

// A heading, then a line for each group of keys: their names, and what they
// do from one column on, as the forms above are laid out.
std::string key_lines(msg name, const std::vector<key_help>& keys) {
    std::string text = heading(name);
    std::string names;
    const auto end_line = [&](msg does) { text += padded(names, DOES_COLUMN) + screen_message(does) + "\n"; };
    std::optional<msg> does;
    for (const key_help& k : keys) {
        if (k.does) {
            if (does) end_line(*does);
            names.clear();
            does = k.does;
        }
        names += (names.empty() ? "" : " ") + std::string(k.name);
    }
    if (does) end_line(*does);
    return text;
}

std::string keys_text() {
    // The pointer, and how to leave it to the terminal, after the keys of the table.
    return key_lines(msg::help_table_keys, table_key_help()) +
           padded(screen_message(msg::help_pointer_name), DOES_COLUMN) + screen_message(msg::help_pointer) + "\n" +
           padded(NO_POINTER_VARIABLE, DOES_COLUMN) + screen_message(msg::help_pointer_off) + "\n" +
           key_lines(msg::help_line_keys, line_key_help());
}

// What each column of the table and the CSV holds: its heading in the file,
// its name, what it may hold and what it means in the game.
std::string columns_text() {
    constexpr std::size_t NAME_COLUMN = 10, ABOUT_COLUMN = 47;
    std::string text = heading(msg::help_columns);
    const auto line = [&](const std::string& file_heading, const std::string& name, const std::string& range,
                          msg about) {
        const std::string heading_text = cp932(file_heading);
        std::string first = padded(heading_text, NAME_COLUMN) + (name != heading_text ? name : "");
        text += padded(padded(first, DOES_COLUMN) + range, ABOUT_COLUMN) + screen_message(about) + "\n";
    };
    const auto& headings = column_headings();
    const std::string& number_range = screen_message(msg::range_number);
    line(headings[0], screen_message(column_names[0]), filled(number_range, {"1", std::to_string(ENTRY_COUNT)}),
         msg::about_number);
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const field_def& field = field_table[f];
        const std::string max = std::to_string(field.max);
        const std::string range = field.kind == field_kind::number
                                      ? filled(number_range, {std::to_string(field.min), max})
                                      : filled(screen_message(msg::range_name), {max, std::to_string(field.max / 2)});
        line(headings[f + 1], screen_message(column_names[f + 1]), range, column_about[f + 1]);
    }
    line(headings[LINKS_COLUMN], "", screen_message(msg::range_links), msg::about_links);
    for (int w = 0; w < GAME_WORD_COUNT; ++w) {
        line(headings[GAME_WORD_COLUMN + w], "", screen_message(msg::range_game_word), msg::about_game_word);
    }
    return text;
}

}  // namespace

std::span<const program_form> program_forms() { return forms; }

// Names match whole and by case. The form that is a bare FILE has no names, so no argument finds
// it here and a file name gives nullptr.
const program_form* form_of(const char* arg) {
    for (const program_form& form : forms) {
        for (const char* f : form.forms) {
            if (f != nullptr && std::strcmp(arg, f) == 0) return &form;
        }
    }
    return nullptr;
}

bool asks_for_usage(const char* arg) {
    const program_form* form = form_of(arg);
    // Told by the function, so all names of that form count, while --help, which runs print_help,
    // does not.
    return form != nullptr && form->run == print_usage;
}

const std::string& usage_text() { return screen_message(msg::usage); }

std::string help_text() {
    std::size_t width = 0;
    for (const program_form& form : forms) width = std::max(width, synopsis(form).size());
    // The descriptions start in one column, two beyond the widest synopsis.
    std::string help = usage_text();
    for (const program_form& form : forms) {
        std::string first = synopsis(form);
        const std::string_view lines = screen_message(form.help);
        for (std::size_t at = 0; at < lines.size();) {
            const std::size_t end = std::min(lines.find('\n', at), lines.size());
            help += padded(first, width + 2) + std::string(lines.substr(at, end - at)) + "\n";
            first.clear();
            at = end + 1;
        }
    }
    return help + keys_text() + columns_text();
}

// ZERARIRI_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
std::string version_text() { return "zerariri " ZERARIRI_VERSION "\n"; }
