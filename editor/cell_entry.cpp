#include "editor/cell_entry.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/cp932.h"
#include "console/line_input.h"
#include "data/entry_rules.h"
#include "data/fields.h"
#include "editor/status_line.h"
#include "editor/table_screen.h"
#include "editor/undo_history.h"
#include "editor/view_state.h"

namespace {

const std::string& prompt_for(field_kind kind) {
    static const std::string name = cp932("名称 (cancel='/') ->");
    static const std::string number = cp932("数値 (cancel='/') ->");
    return kind == field_kind::name ? name : number;
}

// Blanks the given number of columns from the prompt row's start, and more
// where the prompt and the line typed after it reached further: up to the
// cursor, which stands after them, on the row below where the line ran on.
void blank_prompt(int columns) {
    const screen_model& s = console_screen();
    const int covered = (s.caret_row - prompt_row) * SCREEN_COLS + s.caret_col;
    set_cursor(0, prompt_row);
    put_text(std::string(std::max(columns, covered), ' '));
}

// The field's value as Up or F3 puts it into the line: a name's bytes, a number's digits.
std::string current_value(int f, int r) {
    if (field_table[f].kind == field_kind::name) return std::string(stored_name(f, r));
    return std::to_string(stored_number(f, r));
}

bool fits(const field_def& field, std::string_view line) {
    if (field.kind == field_kind::name) return !check_name(field, line).any();
    return number_fits(field, entry_number(line));
}

}  // namespace

long entry_number(std::string_view typed) {
    const std::string line = fold_full_width_number(typed);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = std::min(value * 10 + (line[i] - '0'), SATURATED_NUMBER);
    }
    return negative ? -value : value;
}

void edit_cell() {
    const int f = cursor_col, r = cursor_row;
    const field_def& field = field_table[f];
    char line[LINE_BUFFER_SIZE];
    const std::string value = current_value(f, r);
    for (;;) {
        blank_prompt(PROMPT_BLANK);
        show_status(&field);
        set_cursor(0, prompt_row);
        put_text(prompt_for(field.kind));
        cursor_on();
        const bool typed = read_line(line, value);
        cursor_off();
        // The end of input cancels, like "/".
        if (!typed || std::strcmp(line, "/") == 0) {
            blank_prompt(PROMPT_BLANK);
            show_status();
            return;
        }
        if (fits(field, line)) break;
        console_bell();  // and the prompt again; the status line says what fits
    }

    std::string before(field_image(f, r));
    if (field.kind == field_kind::name) {
        store_name(f, r, line);
    } else {
        store_number(f, r, static_cast<std::int16_t>(entry_number(line)));
    }
    note_change(f, r, std::move(before));
    blank_prompt(STORED_BLANK);
    draw_row(r);
    show_status();
}
