// Types any input as the new value of a field. The first three bytes pick the
// field, the entry (and whether its names have no terminator, as a loaded file
// may have them), the screen height and whether the rest is raw terminal bytes
// for the key decoder or the events of queue_input; after it, input ends. The
// entry ends only on Enter pressed as a key, "/", Esc on an empty line or the end of input. Whatever is typed, at most
// the chosen field changes, only to a value its limits allow, and the table on screen changes only by that entry's row,
// drawn again.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "console/console.h"
#include "console/key_word.h"
#include "console/scripted_backend.h"
#include "data/fields.h"
#include "data/tables.h"
#include "editor/cell_entry.h"
#include "editor/status_line.h"
#include "editor/table_screen.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/table_snapshot.h"
#include "text/cp932.h"

namespace {

// The keys without a character that a backend gives, and the key of no word.
constexpr std::uint16_t keys[] = {
    0,
    KEY_WORD_UP,
    KEY_WORD_DOWN,
    KEY_WORD_LEFT,
    KEY_WORD_RIGHT,
    KEY_WORD_HOME,
    KEY_WORD_END,
    KEY_WORD_PAGE_UP,
    KEY_WORD_PAGE_DOWN,
    KEY_WORD_INSERT,
    KEY_WORD_DELETE,
    KEY_WORD_CTRL_HOME,
    KEY_WORD_CTRL_END,
    KEY_WORD_BACKSPACE,
    KEY_WORD_ENTER,
    KEY_WORD_F1,
    KEY_WORD_F2,
    KEY_WORD_F3,
    KEY_WORD_F4,
    KEY_WORD_F5,
    KEY_WORD_F6,
    KEY_WORD_F7,
    KEY_WORD_F8,
    KEY_WORD_F9,
    KEY_WORD_F10,
    KEY_WORD_F11,
    KEY_WORD_F12,
    KEY_WORD_KEYPAD_0,
    KEY_WORD_KEYPAD_1,
    KEY_WORD_KEYPAD_2,
    KEY_WORD_KEYPAD_3,
    KEY_WORD_KEYPAD_4,
    KEY_WORD_KEYPAD_5,
    KEY_WORD_KEYPAD_6,
    KEY_WORD_KEYPAD_7,
    KEY_WORD_KEYPAD_8,
    KEY_WORD_KEYPAD_9,
    0,
};

// The screen the entry starts from.
void draw_start(const editor_state& editor) {
    clear_window(screen_last_row());
    draw_table(editor);
}

// Bytes as terminal input: 0x00-0x7F that character, control characters
// included; 0x80-0xFD and two more bytes a character of the Basic
// Multilingual Plane; 0xFE and four more any wchar_t value; 0xFF and one more
// a key without a character. (A change of the terminal's size is the table
// screen's to follow, which this target does not run.)
void queue_input(scripted_backend& backend, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t b = data[i++];
        if (b < 0x80) {
            backend.push(input_event::character(b));
        } else if (b < 0xFE && i + 2 <= size) {
            backend.push(input_event::character(static_cast<wchar_t>(data[i] << 8 | data[i + 1])));
            i += 2;
        } else if (b == 0xFE && i + 4 <= size) {
            std::uint32_t bits;
            std::memcpy(&bits, data + i, 4);
            backend.push(input_event::character(static_cast<wchar_t>(bits)));
            i += 4;
        } else if (b == 0xFF && i < size) {
            backend.push(input_event::of_key(keys[data[i++] % std::size(keys)]));
        }
    }
}

// A stored name: min to max bytes of whole code page 932 characters, none of
// them a control character, then its terminator; the rest of the field as it was.
void check_name(const unsigned char* name, const unsigned char* old_name, const field_def& field) {
    const std::size_t size = strnlen(reinterpret_cast<const char*>(name), NAME_SIZE);
    FUZZ_CHECK(size >= static_cast<std::size_t>(field.min) && size <= static_cast<std::size_t>(field.max),
               "a name of %zu bytes was stored", size);
    FUZZ_CHECK(std::memcmp(name + size + 1, old_name + size + 1, NAME_SIZE - size - 1) == 0,
               "the bytes behind the name's terminator changed");
    for (std::size_t i = 0; i < size;) {
        if (is_lead_byte(name[i]) && i + 1 < size && cp932_to_wide(name[i], name[i + 1]) != 0) {
            i += 2;
        } else {
            FUZZ_CHECK(cp932_to_wide(name[i]) != 0, "byte %zu of the name, 0x%02X, is no character", i, name[i]);
            ++i;
        }
    }
}

void check_tables(const table_snapshot& before, const table_snapshot& after, int f, int r) {
    const std::size_t at = field_offset(f, r), size = field_size(f);
    FUZZ_CHECK(std::memcmp(before.bytes, after.bytes, at) == 0, "a byte before the field changed");
    FUZZ_CHECK(std::memcmp(before.bytes + at + size, after.bytes + at + size, sizeof after.bytes - at - size) == 0,
               "a byte after the field changed");
    if (std::memcmp(before.bytes + at, after.bytes + at, size) == 0) return;
    if (field_table[f].kind == field_kind::name) {
        check_name(after.bytes + at, before.bytes + at, field_table[f]);
    } else {
        le16 word;
        std::memcpy(&word, after.bytes + at, sizeof word);
        const std::int16_t value = word;
        FUZZ_CHECK(value >= field_table[f].min && value <= field_table[f].max, "the number %d was stored", value);
    }
}

// The screen an entry that started from the tables before should leave: the
// prompt's columns blanked, and the entry's row drawn again from the tables
// after when a value was stored.
screen_model screen_after_entry(const editor_state& editor, const table_snapshot& before, const table_snapshot& after,
                                int rows, bool stored) {
    const table_view& view = editor.view;
    scripted_backend backend(rows);
    console_open(backend);
    restore_tables(before);
    draw_start(editor);
    restore_tables(after);
    set_cursor(0, view.prompt_row);
    put_text(std::string(stored ? STORED_BLANK : PROMPT_BLANK, ' '));
    if (stored) draw_row(editor, view.selected_entry);
    show_status(editor);  // as every entry leaves it
    const screen_model screen = console_screen();
    console_close();
    return screen;
}

// Everything above the prompt row, and the first PROMPT_BLANK columns of that row, are
// as the entry should leave them: typing never reaches the table. When the
// tables are as they were, a value may still have been stored: the same one.
// Nothing typed stays on the prompt row or the row below, where a long line
// runs on: each of their cells is blank or as the entry should leave it.
void check_screen(const editor_state& editor, const screen_model& shown, const table_snapshot& before,
                  const table_snapshot& after) {
    const table_view& view = editor.view;
    FUZZ_CHECK(!shown.cursor_visible, "the cursor stays shown");
    const int prompt_row = view.prompt_row;
    const screen_model cancelled = screen_after_entry(editor, before, after, shown.rows, false);
    const screen_model stored = screen_after_entry(editor, before, after, shown.rows, true);
    const auto same = [&](const screen_model& expected) {
        return std::equal(shown.row(0), shown.row(prompt_row) + PROMPT_BLANK, expected.row(0));
    };
    const bool as_cancelled = before == after && same(cancelled);
    FUZZ_CHECK(as_cancelled || same(stored), "the screen is not what the entry should leave");
    const screen_model& expected = as_cancelled ? cancelled : stored;
    for (int r = prompt_row; r <= prompt_row + 1; ++r) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const cell& c = shown.row(r)[col];
            FUZZ_CHECK(c.ch == ' ' || c == expected.row(r)[col], "0x%02X stays in column %d of row %d", c.ch, col, r);
        }
    }
}

// Both names of entry r fill their fields to the last byte.
void unterminate_names(int r) {
    static const std::string full = cp932("甲斐信濃越後加賀能登");
    std::memcpy(province_table[r].name, full.data(), NAME_SIZE);
    std::memcpy(daimyo_table[r].name, full.data(), NAME_SIZE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;  // the terminal's encoding
    FUZZ_CHECK(utf8, "no C.UTF-8 locale");
    const int f = data[0] % FIELD_COUNT, r = data[1] % ENTRY_COUNT, rows = 5 + (data[2] & 0x7F) % 21;
    const bool unterminated = data[1] & 0x80, raw = data[2] & 0x80;
    scripted_backend backend(rows);
    if (raw) {
        backend.terminal({reinterpret_cast<const char*>(data + 3), size - 3});
    } else {
        queue_input(backend, data + 3, size - 3);
    }
    const std::size_t queued = backend.pending();

    set_default_tables();
    if (unterminated) unterminate_names(r);
    console_open(backend);
    editor_state editor;  // as the table screen starts, for each input
    table_view& view = editor.view;
    lay_out_view(view, rows);
    view.view_top = static_cast<std::int16_t>(std::max(0, r - view.rows_below_top));
    view.selected_field = static_cast<std::int16_t>(f);
    view.selected_entry = static_cast<std::int16_t>(r);
    draw_start(editor);

    const table_snapshot before = snapshot_tables();
    edit_cell(editor);
    const screen_model shown = console_screen();
    console_close();
    const table_snapshot after = snapshot_tables();
    if (raw && backend.pending() > 0) {
        const input_event& last = backend.taken.back();
        const bool enter = last.word == KEY_WORD_ENTER;  // typed or from the keypad; a paste's has no word
        // Esc on an empty line gives the entry up, as "/" does: nothing stored.
        const bool given_up = last.word == KEY_WORD_ESC && after == before;
        FUZZ_CHECK(enter || given_up, "the entry ended on something other than Enter or Esc, after %zu of %zu units",
                   backend.taken.size(), queued);
    }
    check_tables(before, after, f, r);
    check_screen(editor, shown, before, after);
    return 0;
}
