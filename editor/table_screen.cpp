#include "editor/table_screen.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "console/console.h"
#include "console/key_word.h"
#include "console/message_row.h"
#include "data/fields.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "editor/cell_entry.h"
#include "editor/column_headings.h"
#include "editor/file_prompts.h"
#include "editor/kept_copies.h"
#include "editor/shown_name.h"
#include "editor/status_line.h"
#include "editor/undo_history.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

constexpr int LAST_ENTRY = ENTRY_COUNT - 1;
constexpr int LAST_FIELD = FIELD_COUNT - 1;
// A row's first columns: a blank and the entry's number, before the first bar.
constexpr int NUMBER_COLS = 7;

// How long the key loop waits for a key before it looks at the disk again for
// what the status line says about it.
constexpr int IDLE_LOOK_MS = 3000;

// The screen row that shows entry i.
int screen_row(const table_view& view, int i) { return i - view.view_top + FIRST_TABLE_ROW; }

// The bytes of table row i: its number, then each field right-aligned in its
// cell; longer than 80 where names are longer than their cells.
// Right-aligned in width columns, as printf's %*s and %*d give it.
void append_right(std::string& row, std::string_view text, int width) {
    if (static_cast<int>(text.size()) < width) row.append(width - text.size(), ' ');
    row += text;
}

// Where each field's value stands in a row's bytes: its first byte and its size.
struct value_span {
    int at = 0, size = 0;
};
using row_values = value_span[FIELD_COUNT];

std::string row_text(int i, row_values* values = nullptr) {
    char digits[8];  // any 16-bit number
    const auto number = [&digits](int n) {
        return std::string_view(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    };
    std::string row;
    row.reserve(2 * SCREEN_COLS);  // one allocation, even for names longer than their cells
    row += ' ';
    append_right(row, number(i + 1), NUMBER_COLS - 1);
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const field_def& field = field_table[f];
        row += '|';
        const auto put = [&](std::string_view value) {
            append_right(row, value, field.width);
            if (values != nullptr)
                (*values)[f] = {static_cast<int>(row.size() - value.size()), static_cast<int>(value.size())};
        };
        if (field.kind == field_kind::name) {
            put(shown_name(stored_name(f, i)).text);
        } else {
            put(number(stored_number(f, i)));
        }
    }
    return row;
}

// The selected cell's columns in its row, its blanks too (a short value alone
// would hardly show), marked or as draw_row leaves them; none past the row's
// end, where long names moved the cell.
void paint_typed_cell(const editor_state& state, const value_span& value, int row, bool marked) {
    const table_view& view = state.view;
    const int width = std::max(value.size, field_table[view.selected_field].width);
    const auto paint = [row](int col, int count, std::uint8_t attr) {
        paint_cells(col, row, std::clamp(SCREEN_COLS - col, 0, count), attr);
    };
    paint(value.at + value.size - width, width, marked ? TYPED_ATTR : BLANK_ATTR);
    if (!marked && field_changed(state.file, view.selected_field, view.selected_entry))
        paint(value.at, value.size, CHANGED_ATTR);
}

// The first column of the two-byte character of text that covers col, or -1
// where col holds a character of its own.
int pair_covering(const std::string& text, int col) {
    for (int i = 0; i <= col && i + 1 < static_cast<int>(text.size());) {
        if (!starts_pair(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]))) {
            ++i;
        } else if (col <= i + 1) {
            return i;
        } else {
            i += 2;
        }
    }
    return -1;
}

// The marker and its blank stand on the first column of the selected cell. Where
// that column is half of a two-byte character (names longer than their cells
// move the rest of the row), the character shows as '?' '?' under the marker and
// comes back whole when the marker leaves: half a character left alone would
// show as another one, or take the separator beside it as its second byte.
void put_marker(const table_view& view, bool shown) {
    const int col = field_table[view.selected_field].marker_col, row = screen_row(view, view.selected_entry);
    const std::string text = row_text(view.selected_entry);
    const int pair = pair_covering(text, col);
    if (pair >= 0) {
        set_cursor(pair, row);
        put_text(shown ? "??" : text.substr(pair, 2));
    }
    if (shown || pair < 0) {
        set_cursor(col, row);
        put_text(shown ? ">" : " ");
    }
}

// Shows the selected cell marked while its value is typed, or as draw_row
// shows it once the value is given up. Only the attributes change: the row's
// text, written again, would run on into the next row where names are longer
// than their cells.
void mark_typed_cell(editor_state& state, bool marked) {
    table_view& view = state.view;
    view.typing = marked;
    row_values values;
    row_text(view.selected_entry, &values);
    paint_typed_cell(state, values[view.selected_field], screen_row(view, view.selected_entry), marked);
}

// Esc leaves at once where nothing would be lost; with unsaved changes it asks
// first, as the save does before a file is replaced: 1 leaves, 2 or Esc stays.
bool may_leave(editor_state& state) {
    const table_view& view = state.view;
    const std::string& question = screen_message(msg::ask_leave);
    state.left_unasked = !console_input_ended() && !tables_changed(state.file);
    if (console_input_ended() || !tables_changed(state.file)) return true;
    if (ask_yes_no(view.prompt_row, question, true) != answer::no) return true;  // the end of input leaves too
    put_message(view.prompt_row, std::string(question.size(), ' '));
    return false;
}

void save_and_erase(editor_state& state) {
    const table_view& view = state.view;
    // The outcome in sight at once, not after the message's half second.
    save_data(state, view.prompt_row, [&state] {
        look_for_data_file(state);
        draw_table(state);
        show_status(state);
    });
    put_message(view.prompt_row, save_blank(state));
    draw_table(state);  // a save leaves no value changed
}

// l loads the data file that the status line names; a copy of it that an
// end without saving left is offered back then, as at the start.
void load_file(editor_state& state) {
    const table_view& view = state.view;
    if (!load_after_asking(state, view.prompt_row)) return;
    draw_table(state);
    show_status(state);
    if (offer_kept_copy(state, view.prompt_row)) draw_table(state);
}

void draw_screen(const editor_state& state) {
    clear_window(screen_last_row());
    set_cursor(1, 1);
    put_text(header_text());
    put_text("\n");
    draw_table(state);
}

// After a resize: the same selection on a screen of the new height, with no
// entries hidden above while rows stand empty below the last one. Whatever
// stood on the prompt row (a prompt, typed text, a question) moves to the new one.
void redraw_after_resize(editor_state& state, const screen_model& before) {
    table_view& view = state.view;
    const int old_prompt_row = view.prompt_row;
    lay_out_view(view, screen_last_row() + 1);
    int top = std::min<int>(view.view_top, std::max(0, LAST_ENTRY - view.rows_below_top));
    top = std::clamp(top, view.selected_entry - view.rows_below_top, static_cast<int>(view.selected_entry));
    view.view_top = static_cast<std::int16_t>(top);
    draw_screen(state);
    for (int r = 0; r < 2; ++r) copy_row_from(before, old_prompt_row + r, view.prompt_row + r);
    const int offset = before.caret_row - old_prompt_row;
    if (offset == 0 || offset == 1) set_cursor(before.caret_col, view.prompt_row + offset);
}

void set_up_screen(editor_state& state) {
    forget_changes(state.undo);  // undo goes back to the tables as the screen starts on them
    forget_kept_copy(state.kept);
    table_view& view = state.view;
    view = {};
    lay_out_view(view, screen_last_row() + 1);
    cursor_off();
    look_for_data_file(state);
    draw_screen(state);
    console_on_resize([&state](const screen_model& before) { redraw_after_resize(state, before); });
}

void tear_down_screen() {
    console_on_resize({});
    cursor_on();
    clear_window(screen_last_row());
}

void move_down(editor_state& state) {
    table_view& view = state.view;
    ++view.selected_entry;
    if (view.selected_entry - view.view_top > view.rows_below_top) {
        ++view.view_top;
        scroll_up_line(FIRST_TABLE_ROW, view.prompt_row);
        draw_row(state, view.selected_entry);
    }
}

void move_up(editor_state& state) {
    table_view& view = state.view;
    --view.selected_entry;
    if (view.selected_entry + 1 == view.view_top) {
        --view.view_top;
        scroll_down_line(FIRST_TABLE_ROW, view.prompt_row);
        draw_row(state, view.selected_entry);
        set_cursor(0, view.prompt_row);
        put_text(std::string(SCREEN_COLS, ' '));
    }
}

// Moves the selection to entry r a row at a time, scrolling as the arrows do.
void select_entry(editor_state& state, int r) {
    while (state.view.selected_entry < r) move_down(state);
    while (state.view.selected_entry > r) move_up(state);
}

void set_field(table_view& view, int f) { view.selected_field = static_cast<std::int16_t>(f); }
void select_down(editor_state& state) { select_entry(state, std::min(state.view.selected_entry + 1, LAST_ENTRY)); }
void select_up(editor_state& state) { select_entry(state, std::max(state.view.selected_entry - 1, 0)); }
void select_left(editor_state& state) { set_field(state.view, std::max(state.view.selected_field - 1, 0)); }
void select_right(editor_state& state) { set_field(state.view, std::min(state.view.selected_field + 1, LAST_FIELD)); }
void select_first_field(editor_state& state) { set_field(state.view, 0); }
void select_last_field(editor_state& state) { set_field(state.view, LAST_FIELD); }
// One screen of rows, rows_below_top (the last row in view becomes the first), as
// far as the first or last entry; at least one where the view holds one row.
int page(const table_view& view) { return std::max<int>(view.rows_below_top, 1); }
void page_up(editor_state& state) { select_entry(state, std::max(state.view.selected_entry - page(state.view), 0)); }
void page_down(editor_state& state) {
    select_entry(state, std::min(state.view.selected_entry + page(state.view), LAST_ENTRY));
}
void select_first_cell(editor_state& state) {
    set_field(state.view, 0);
    select_entry(state, 0);
}
void select_last_cell(editor_state& state) {
    set_field(state.view, LAST_FIELD);
    select_entry(state, LAST_ENTRY);
}

// The cell that undo or redo changed: selected, scrolled into view, its row drawn again.
void show_change(editor_state& state, const stored_change* change) {
    if (change == nullptr) return;
    set_field(state.view, change->field);
    select_entry(state, change->entry);
    draw_row(state, change->entry);
}
void undo(editor_state& state) { show_change(state, undo_change(state.undo)); }
void redo(editor_state& state) { show_change(state, redo_change(state.undo)); }
void enter_value(editor_state& state) { edit_cell(state); }
// The console has repainted the screen; the file may have changed meanwhile.
void look_again(editor_state& state) { look_for_data_file(state); }

// The wheel moves the rows a step as the arrows do past the edge of the view;
// the selection stays where it was unless the step takes its row out of view.
void wheel_down(editor_state& state) {
    const table_view& view = state.view;
    const int last_in_view = view.view_top + view.rows_below_top;
    if (last_in_view >= LAST_ENTRY) return;
    const int keep = std::max<int>(view.selected_entry, view.view_top + 1);
    select_entry(state, last_in_view + 1);
    select_entry(state, keep);
}
void wheel_up(editor_state& state) {
    const table_view& view = state.view;
    if (view.view_top == 0) return;
    const int keep = std::min<int>(view.selected_entry, view.view_top - 1 + view.rows_below_top);
    select_entry(state, view.view_top - 1);
    select_entry(state, keep);
}

// A press of the first button selects what it points at, as the arrows would;
// one on the cell already selected (the second press of a double click too)
// types its value, as Space does. The wheel scrolls; nothing else acts.
void act_on_pointer(editor_state& state, const pointer_report& p) {
    table_view& view = state.view;
    if (p.action == pointer_action::wheel_down) wheel_down(state);
    if (p.action == pointer_action::wheel_up) wheel_up(state);
    if (p.action != pointer_action::press || p.button != FIRST_BUTTON) return;
    const pointed_cell at = cell_at(view, p.col, p.row);
    const bool on_selected = at.entry == view.selected_entry && at.field == view.selected_field;
    if (at.field >= 0) set_field(view, at.field);
    if (at.entry >= 0) select_entry(state, at.entry);
    if (on_selected) enter_value(state);
}

// What the status line says of a key it names: the words for what it does, a
// text of the catalogue with a place for the key's name ("%s:保存"), and the
// name of the group where the key stands for one (the arrows, "矢印").
struct key_summary {
    std::optional<msg> does = {};
    std::optional<msg> named = {};
};

// The keys of the table screen, matched as a PC program tests a key word: a
// key without a character by its scan code (so that the keypad's digits,
// which share the cursor keys' scan codes, move too), a character by itself.
// Every key that matches acts; any other key does nothing. The help lists
// them from here, in this order; so does the status line, those it names.
struct key_binding {
    std::uint16_t word;
    key_help help;
    void (*act)(editor_state& state);
    key_summary summary = {};
};
const key_binding key_actions[] = {
    {KEY_WORD_LEFT, {"Left", msg::key_select}, select_left, {msg::status_key_select, msg::status_key_arrows}},
    {KEY_WORD_RIGHT, {"Right", {}}, select_right},
    {KEY_WORD_UP, {"Up", {}}, select_up},
    {KEY_WORD_DOWN, {"Down", {}}, select_down},
    {KEY_WORD_HOME, {"Home", msg::key_row_ends}, select_first_field},
    {KEY_WORD_END, {"End", {}}, select_last_field},
    {KEY_WORD_CTRL_HOME, {"Ctrl-Home", msg::key_table_ends}, select_first_cell},
    {KEY_WORD_CTRL_END, {"Ctrl-End", {}}, select_last_cell},
    {KEY_WORD_PAGE_UP, {"PageUp", msg::key_page}, page_up},
    {KEY_WORD_PAGE_DOWN, {"PageDown", {}}, page_down},
    {KEY_WORD_SPACE, {"Space", msg::key_enter}, enter_value, {msg::status_key_enter}},
    {KEY_WORD_ENTER, {"Enter", {}}, enter_value},
    {KEY_WORD_F2, {"F2", {}}, enter_value},
    {'s', {"s", msg::key_save}, save_and_erase, {msg::status_key_save}},
    {'S', {"S", {}}, save_and_erase},
    {KEY_WORD_CTRL_S, {"Ctrl-S", {}}, save_and_erase},
    {'l', {"l", msg::key_load}, load_file, {msg::status_key_load}},
    {'L', {"L", {}}, load_file},
    {'u', {"u", msg::key_undo}, undo},
    {KEY_WORD_CTRL_R, {"Ctrl-R", msg::key_redo}, redo},
    {KEY_WORD_CTRL_L, {"Ctrl-L", msg::key_redraw}, look_again},
    {KEY_WORD_ESC, {"Esc", msg::key_leave}, {}, {msg::status_key_leave}},  // the key loop's own: it leaves
};

// The key's name on the status line: its own, or its group's.
std::string summary_name(const key_binding& k) {
    return k.summary.named ? screen_message(*k.summary.named) : cp932(k.help.name);
}

bool matches(std::uint16_t binding, std::uint16_t word) {
    return key_char(binding) != 0 ? key_char(word) == key_char(binding) : key_scan(word) == key_scan(binding);
}

void act_on(editor_state& state, std::uint16_t word) {
    for (const auto& k : key_actions) {
        if (k.act != nullptr && matches(k.word, word)) k.act(state);
    }
}

}  // namespace

std::vector<key_help> table_key_help() {
    std::vector<key_help> keys;
    for (const auto& k : key_actions) keys.push_back(k.help);
    return keys;
}

std::string table_key_summary() {
    std::string text;
    for (const auto& k : key_actions) {
        if (k.summary.does)
            text += (text.empty() ? "" : " ") + filled(screen_message(*k.summary.does), {summary_name(k)});
    }
    return text;
}

std::string table_key_name(msg does) {
    for (const auto& k : key_actions) {
        if (k.summary.does == does) return summary_name(k);
    }
    return {};
}

const std::string& title_text() { return screen_message(msg::title); }

// Each cell followed by a bar, over the bars of the rows; the last one falls
// past the screen's edge.
std::string header_text() {
    std::string header;
    for (const msg cell : screen_headings) header += screen_message(cell) + "|";
    return header;
}

// Values that differ from where the table came from stand out: what a save would change.
void draw_row(const editor_state& state, int i) {
    const table_view& view = state.view;
    row_values values;
    const std::string text = row_text(i, &values);
    const int row = screen_row(view, i);
    set_cursor(0, row);
    put_text(text);
    paint_cells(0, row, static_cast<int>(text.size()), BLANK_ATTR);
    for (int f = 0; f < FIELD_COUNT; ++f) {
        if (field_changed(state.file, f, i)) paint_cells(values[f].at, row, values[f].size, CHANGED_ATTR);
    }
    if (view.typing && i == view.selected_entry) paint_typed_cell(state, values[view.selected_field], row, true);
}

void draw_table(const editor_state& state) {
    const table_view& view = state.view;
    set_cursor(10, 0);
    put_text(title_text());
    for (int i = view.view_top; i <= view.view_top + view.rows_below_top && i <= LAST_ENTRY; ++i) draw_row(state, i);
}

// The cell stays marked while its value is typed, also where a resize draws
// the table again; the mark comes off the cell as the stored value leaves it.
void edit_cell(editor_state& state) {
    table_view& view = state.view;
    const int f = view.selected_field, r = view.selected_entry;
    mark_typed_cell(state, true);
    const std::optional<cell_value> value = ask_cell_value(state);
    if (value) {
        std::string before(field_image(f, r));
        if (field_table[f].kind == field_kind::name) {
            store_name(f, r, value->name);
        } else {
            store_number(f, r, value->number);
        }
        note_change(state.undo, f, r, std::move(before));
    }
    mark_typed_cell(state, false);
    if (value) draw_row(state, r);
    show_status(state);
}

// Each cell runs from the column after the bar before it to the end of its
// value, where the row as drawn puts it (a long name moves the rest); a bar
// belongs to no cell. The number column and a heading point at the row or the
// field alone.
pointed_cell cell_at(const table_view& view, int col, int row) {
    if (col < 0 || col >= SCREEN_COLS) return {};
    const auto field_at = [col](const row_values& values) {
        int first = NUMBER_COLS + 1;
        for (int f = 0; f < FIELD_COUNT; ++f) {
            const int end = values[f].at + values[f].size;  // the bar after it
            if (col >= first && col < end) return f;
            first = end + 1;
        }
        return -1;
    };
    if (row == FIRST_TABLE_ROW - 1) {
        row_values headings;
        for (int f = 0, at = NUMBER_COLS + 1; f < FIELD_COUNT; at += field_table[f++].width + 1)
            headings[f] = {at, field_table[f].width};
        return {-1, field_at(headings)};
    }
    const int entry = row - FIRST_TABLE_ROW + view.view_top;
    if (row < FIRST_TABLE_ROW || entry > view.view_top + view.rows_below_top || entry > LAST_ENTRY) return {};
    if (col < NUMBER_COLS) return {entry, -1};
    row_values values;
    row_text(entry, &values);
    const int f = field_at(values);
    return {f >= 0 ? entry : -1, f};
}

bool run_table_screen(editor_state& state) {
    table_view& view = state.view;
    set_up_screen(state);
    // The table first, as every key finds it: the folders are looked through
    // once it is in sight.
    show_status(state);
    put_marker(view, true);
    console_show();
    if (offer_kept_copy(state, view.prompt_row)) draw_table(state);
    for (;;) {
        show_status(state);
        put_marker(view, true);
        while (!input_within(IDLE_LOOK_MS)) {
            look_for_data_file(state);
            show_status(state);
        }
        const input_event e = next_key();
        const std::uint16_t key = e.word;
        // A resize while waiting may have moved the view; the marker goes with it.
        put_marker(view, false);

        if (e.kind == input_event::type::pointer) act_on_pointer(state, e.pointer);
        act_on(state, key);
        if (key == KEY_WORD_ESC && may_leave(state)) break;
    }
    tear_down_screen();
    return state.left_unasked;
}
