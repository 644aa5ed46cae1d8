#include "editor/cell_entry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/line_input.h"
#include "console/message_row.h"
#include "data/entry_rules.h"
#include "data/fields.h"
#include "editor/status_line.h"
#include "text/messages.h"

namespace {

const std::string& prompt_for(field_kind kind) {
    return screen_message(kind == field_kind::name ? msg::prompt_name : msg::prompt_number);
}

// Blanks the given number of columns from the prompt row's start, and more
// where the prompt and the line typed after it reached further (up to the
// cursor, which stands after them, on the row below where the line ran on),
// or a message before them did.
void blank_prompt(int prompt_row, int columns) {
    const screen_model& s = console_screen();
    const int covered = (s.caret_row - prompt_row) * SCREEN_COLS + s.caret_col;
    set_cursor(0, prompt_row);
    put_text(std::string(std::max({columns, covered, static_cast<int>(shown_columns(prompt_row))}), ' '));
}

// The field's value as Up or F3 puts it into the line: a name's bytes, a number's digits.
std::string current_value(int f, int r) {
    if (field_table[f].kind == field_kind::name) return std::string(stored_name(f, r));
    return std::to_string(stored_number(f, r));
}

long typed_number(std::string_view line) { return *read_number(line, number_text::typed); }

// Why the line is no value of the field, in a word or two of code page 932
// in the language in use
// that the status line puts before the field's rule; empty where it is one.
std::string refusal(const field_def& field, std::string_view line) {
    if (field.kind == field_kind::name) {
        const name_faults faults = check_name(field, line);
        if (faults.empty) return screen_message(msg::refused_empty);
        if (faults.too_long) return filled(screen_message(msg::refused_bytes), {std::to_string(line.size())});
        if (faults.control) return screen_message(msg::refused_control);
        if (faults.invalid) return screen_message(msg::refused_invalid);
        return {};
    }
    const long value = typed_number(line);
    if (number_fits(field, value)) return {};
    // A saturated number is no number the user typed.
    return value <= -SATURATED_NUMBER || value >= SATURATED_NUMBER ? screen_message(msg::refused_out_of_range)
                                                                   : std::to_string(value);
}

}  // namespace

std::optional<cell_value> ask_cell_value(const editor_state& state) {
    const table_view& view = state.view;
    const int f = view.selected_field, r = view.selected_entry;
    const field_def& field = field_table[f];
    char line[LINE_BUFFER_SIZE] = "";
    const std::string value = current_value(f, r);
    typed_cell typing{f, r, {}};
    for (;;) {
        blank_prompt(view.prompt_row, PROMPT_BLANK);
        show_status(state, &typing);
        set_cursor(0, view.prompt_row);
        put_text(prompt_for(field.kind));
        cursor_on();
        // A refused line comes back as it was, to be mended rather than typed again.
        const bool typed = read_line(line, value, line);
        cursor_off();
        // Esc on an empty line and the end of input cancel, like "/".
        if (!typed || std::strcmp(line, "/") == 0) {
            blank_prompt(view.prompt_row, PROMPT_BLANK);
            return std::nullopt;
        }
        typing.refused = refusal(field, line);
        if (typing.refused.empty()) break;
        console_bell();  // and the prompt again; the status line says why
    }
    blank_prompt(view.prompt_row, STORED_BLANK);
    if (field.kind == field_kind::name) return cell_value{line, 0};
    return cell_value{{}, static_cast<std::int16_t>(typed_number(line))};
}
