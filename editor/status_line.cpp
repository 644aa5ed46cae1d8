#include "editor/status_line.h"

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "data/data_file.h"
#include "data/file_outcome.h"
#include "data/file_read.h"
#include "data/table_origin.h"
#include "editor/column_headings.h"
#include "editor/kept_copies.h"
#include "editor/shown_name.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "text/shortened.h"

namespace {

// Only ASCII, kana and kanji: characters that take the same columns on every
// terminal. Each form is shorter than the
// one before it, for where that one leaves no room.
struct source_text {
    std::optional<msg> forms[3];  // nothing: the file's name alone
};

// The built-in scenario where a data file exists that was not loaded: that is
// where one edit and a save replace a mod with the defaults. The table says so
// in full; while a value is typed, the cell and its rule come first.
const source_text built_in_beside_file = {
    {msg::status_built_in_beside_file, msg::status_built_in_beside_file_short, msg::status_built_in}};
const source_text built_in = {{msg::status_built_in, msg::status_built_in, msg::status_built_in}};
const source_text from_file = {};

// A file name shortened to fit keeps at least this many columns, its end with
// the mark before it: enough to tell the file by.
constexpr std::size_t MIN_NAME_WIDTH = 12;

// The data file's name goes in as the screen can show it, in no more than the
// columns that the format's text leaves of room.
std::string with_file_name(const table_file& file, std::optional<msg> format, std::size_t room) {
    const std::string text = format ? screen_message(*format) : "%s";
    const std::string load_key = table_key_name(msg::status_key_load);  // the second place, where a form has it
    const std::size_t around = filled(text, {"", load_key}).size();
    const std::size_t width = std::max(room > around ? room - around : 0, MIN_NAME_WIDTH);
    return filled(text, {end_within(name_to_cp932(file.name), width), load_key});
}

const source_text& source(const editor_state& state) {
    if (state.file.source == table_source::data_file) return from_file;
    return state.file_beside ? built_in_beside_file : built_in;
}

// How the last save ended, while the tables are as it left them: a failure
// with its reason. A success needs no words: the file's name stands first.
std::string outcome_text(const table_file& file) {
    const file_outcome* last = last_save_outcome(file);
    if (last == nullptr || last->ok()) return "";
    return " " + status_words(*last);
}

// The emergency copy offered at the start or after l, until a save: the
// values it brought ("rida.ini.saveから"), or the copy left where it is
// ("rida.ini.saveあり"), its name in the room the rest of the line leaves.
std::string kept_text(const kept_copy_found& kept, std::size_t room) {
    if (kept.state == kept_copy::none) return "";
    const std::string& format =
        screen_message(kept.state == kept_copy::taken ? msg::status_kept_taken : msg::status_kept_left);
    const std::size_t around = format.size() - 2 + 1;
    const std::size_t width = std::max(room > around ? room - around : 0, MIN_NAME_WIDTH);
    return " " + filled(format, {end_within(name_to_cp932(kept.where.shown), width)});
}

std::string rule_text(const field_def& field) {
    const std::string max = std::to_string(field.max);
    if (field.kind == field_kind::number)
        return filled(screen_message(msg::rule_number), {std::to_string(field.min), max});
    return filled(screen_message(msg::rule_name), {max, std::to_string(field.max / 2)});
}

// The cell as the header and the row name it: the province's number and name,
// the field's heading; what was refused, then the rule.
std::string typed_cell_text(const typed_cell& typing) {
    std::string text = std::to_string(typing.entry + 1) + " " + shown_name(stored_name(0, typing.entry)).text + " " +
                       screen_message(column_names[typing.field + 1]);
    if (!typing.refused.empty()) text += " " + typing.refused;
    return text + ": " + rule_text(field_table[typing.field]);
}

// The first bytes of text that fit in width columns, cut after a whole word
// where it must be cut, so that no key shows without what it does.
std::string cut_to(std::string text, std::size_t width) {
    if (text.size() <= width) return text;
    std::size_t i = 0, word_end = 0;
    while (i < text.size()) {
        const std::size_t size = char_size_at(text, i);
        if (i + size > width) break;
        if (text[i] == ' ') word_end = i;
        i += size;
    }
    text.resize(text[i] == ' ' || word_end == 0 ? i : word_end);
    return text;
}

// The first form of the source that leaves room for rest, before it; empty
// where none does.
std::string in_first_form(const table_file& file, const source_text& from, const std::string& rest) {
    for (const std::optional<msg> format : from.forms) {
        std::string text = with_file_name(file, format, std::string::npos) + rest;
        if (text.size() <= STATUS_WIDTH) return text;
    }
    return {};
}

}  // namespace

// Where the row is short of room, the source gives way first (its shorter
// forms), then the name of a copy offered back, then the file name shortened
// from its start, so that the state and the beginning of what follows it stay
// in sight; only then is the end cut.
std::string status_text(const editor_state& state, const typed_cell* typing) {
    const table_file& file = state.file;
    std::string rest = " " + screen_message(tables_changed(file) ? msg::status_changed : msg::status_unchanged);
    const source_text& from = source(state);
    if (typing != nullptr) {
        rest += " " + typed_cell_text(*typing);
    } else {
        rest += outcome_text(file);
        const std::string keys = " " + table_key_summary();
        if (std::string text = in_first_form(file, from, rest + kept_text(state.kept, std::string::npos) + keys);
            !text.empty())
            return text;
        const std::size_t used = with_file_name(file, std::end(from.forms)[-1], std::string::npos).size() +
                                 rest.size() + keys.size();
        rest += kept_text(state.kept, used < STATUS_WIDTH ? STATUS_WIDTH - used : 0) + keys;
    }
    if (std::string text = in_first_form(file, from, rest); !text.empty()) return text;
    const std::size_t room = rest.size() < STATUS_WIDTH ? STATUS_WIDTH - rest.size() : 0;
    return cut_to(with_file_name(file, std::end(from.forms)[-1], room) + rest, STATUS_WIDTH);
}

void show_status(const editor_state& state, const typed_cell* typing) {
    std::string text = status_text(state, typing);
    text.resize(STATUS_WIDTH, ' ');
    const screen_model& s = console_screen();
    const int row = screen_last_row();
    bool shown = true;
    for (int col = 0; col < STATUS_WIDTH; ++col) {
        const cell& c = s.row(row)[col];
        shown = shown && c.ch == static_cast<unsigned char>(text[col]) && c.attr == BLANK_ATTR;
    }
    if (shown) return;
    const int col = s.caret_col, caret_row = s.caret_row;
    set_cursor(0, row);
    put_text(text);
    paint_cells(0, row, STATUS_WIDTH, BLANK_ATTR);
    set_cursor(col, caret_row);
}

// Only the built-in scenario's line says whether a file stands beside it: a
// table from the file looks nothing up.
void look_for_data_file(editor_state& state) {
    state.file_beside = state.file.source == table_source::built_in && file_exists(state.file.name);
}
