// Loads any bytes as the data file and draws the table from them: every row on
// its own against the record's values, then the whole table at one screen
// height and scroll position, each screen row turned into glyphs, and with the
// marker moved to one field. The bytes past the image, which the load never
// reads, choose the height, the scroll position and the field, so that one
// execution stays cheap under the sanitizers while a run's inputs cover them
// all.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_word.h"
#include "console/render_row.h"
#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/fields.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/glyph_check.h"
#include "fuzz/table_snapshot.h"
#include "text/cp932.h"
#include "text/terminal_locale.h"

namespace {

constexpr int FULL_HEIGHT = 25;
constexpr int HEIGHTS[] = {5, 14, 19, FULL_HEIGHT};  // the smallest, scrolling, exactly all rows, the usual

// What an input checks beyond its rows, from the bytes past the image; where
// there are none, the first of each.
struct choice {
    int rows;   // the screen height, one of HEIGHTS
    int top;    // the scroll position, taken modulo the number of them at that height
    int entry;  // where the marker goes
    int field;
};

choice chosen(const std::uint8_t* data, std::size_t size) {
    const auto byte = [&](std::size_t k) -> int { return IMAGE_SIZE + k < size ? data[IMAGE_SIZE + k] : 0; };
    const int cell = byte(2) % (ENTRY_COUNT * FIELD_COUNT);
    return {HEIGHTS[byte(0) % std::size(HEIGHTS)], byte(1), cell / FIELD_COUNT, cell % FIELD_COUNT};
}

std::string work_dir;  // a folder of its own, in $TMPDIR where it is set
editor_state editor;   // the table screen's, on the file last loaded
int start_dir = -1;    // where libFuzzer finds its corpus and artifacts by relative names

void remove_work_dir() { rmdir(work_dir.c_str()); }

// Writes the bytes as the data file in a folder of its own and loads it. A
// failed load leaves both tables as they were.
bool load(const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(chdir(work_dir.c_str()) == 0, "no working folder");
    std::FILE* file = std::fopen("rida.ini", "wb");
    FUZZ_CHECK(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
               "the data file could not be written");
    const table_snapshot before = snapshot_tables();
    editor = {};
    const bool loaded = load_data(editor.file).ok();
    std::remove("rida.ini");
    FUZZ_CHECK(fchdir(start_dir) == 0, "the starting folder is gone");
    FUZZ_CHECK(loaded || snapshot_tables() == before, "a failed load changed the tables");
    return loaded;
}

// Whether a name's cell shows byte k of the name as it must: itself, or '?'
// for a byte that cannot show itself there, one that would move the cursor or
// a first byte of a two-byte character with nothing left to pair with but the
// separator.
bool shows_name_byte(unsigned char shown, std::string_view name, std::size_t k) {
    const auto b = static_cast<unsigned char>(name[k]);
    if (shown == b) return b != '\n' && b != '\r';
    return shown == '?' && (b == '\n' || b == '\r' || (is_lead_byte(b) && k + 1 == name.size()));
}

// The row's bytes from the screen, from its first column on, running on into
// the next screen row where the row is longer than the screen is wide.
std::string row_bytes(const screen_model& s, int first) {
    std::string bytes;
    for (std::size_t k = first * SCREEN_COLS; k < s.cells.size(); ++k) bytes += static_cast<char>(s.cells[k].ch);
    return bytes;
}

// Checks table row i, drawn alone from the screen's first column, against the
// field table and the record's values: a blank, the entry number, then each
// field's cell after a '|' standing in the column before the field's marker,
// moved right by as much as the values before it run past their cells; each
// cell right-aligned, as wide as the field table makes it or as its value where
// that is wider, and reading back as the value stored; nothing past the last.
// Gives the columns of the separators, from the row's first.
std::vector<std::size_t> check_row(const std::string& bytes, int i) {
    const std::string number = bytes.substr(1, field_table[0].marker_col - 2), digits = std::to_string(i + 1);
    FUZZ_CHECK(
        bytes[0] == ' ' && number.find_first_not_of(' ') == number.size() - digits.size() && number.ends_with(digits),
        "entry %d shows '%s' for its number", i, bytes.substr(0, field_table[0].marker_col - 1).c_str());
    std::vector<std::size_t> separators;
    std::size_t past = 0;  // how far the values so far run past their cells
    std::size_t end = 0;   // just past the last cell so far
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const field_def& field = field_table[f];
        const std::size_t sep = field.marker_col - 1 + past;
        FUZZ_CHECK(bytes[sep] == '|', "entry %d has no separator before field %d in column %zu", i, f, sep);
        separators.push_back(sep);
        const std::string number_text = field.kind == field_kind::number ? std::to_string(stored_number(f, i)) : "";
        const std::string_view value = field.kind == field_kind::number ? number_text : stored_name(f, i);
        const std::size_t width = std::max<std::size_t>(field.width, value.size());
        const std::size_t blanks = width - value.size();
        const std::string_view cell = std::string_view(bytes).substr(sep + 1, width);
        FUZZ_CHECK(cell.find_first_not_of(' ') >= blanks, "entry %d field %d is not right-aligned", i, f);
        for (std::size_t k = 0; k < value.size(); ++k) {
            const auto shown = static_cast<unsigned char>(cell[blanks + k]);
            const bool right = field.kind == field_kind::number ? shown == static_cast<unsigned char>(value[k])
                                                                : shows_name_byte(shown, value, k);
            FUZZ_CHECK(right, "entry %d field %d shows 0x%02X for byte %zu of its value", i, f, shown, k);
        }
        end = sep + 1 + width;
        past = end - (field.marker_col + field.width);
    }
    FUZZ_CHECK(end - past == SCREEN_COLS, "entry %d would end in column %zu, not at the screen's edge", i,
               end - past - 1);
    FUZZ_CHECK(bytes.find_first_not_of(' ', end) == std::string::npos, "entry %d runs on past its last cell", i);
    return separators;
}

// Not through memcmp, which libFuzzer watches: this is the check's own work.
bool same_row(const screen_model& a, const screen_model& b, int r) {
    const cell* x = a.row(r);
    const cell* y = b.row(r);
    for (int col = 0; col < SCREEN_COLS; ++col) {
        if (!(x[col] == y[col])) return false;
    }
    return true;
}

bool single_byte(unsigned char b) { return !is_lead_byte(b) && !is_trail_byte(b); }

// Whether the row differs from its plain form only where '>', ' ' or '?'
// stands for a byte that was no half of a two-byte character either. Neither
// byte can pair with its neighbours, so every other column shows as it does
// without the marker, and these show themselves: what the check would find,
// without drawing the row.
bool differs_in_single_bytes(const cell* shown, const cell* plain) {
    for (int col = 0; col < SCREEN_COLS; ++col) {
        const unsigned char b = shown[col].ch, p = plain[col].ch;
        if (b != p && (!single_byte(p) || (b != '>' && b != ' ' && b != '?'))) return false;
    }
    return true;
}

// Each row drawn alone on a blank screen, its bytes one to a cell, running on
// into the next screen row when it is longer than 80, as check_row wants them;
// the rest of the screen stays blank, and no value stands out, as none differs
// from the file. On the terminal every separator on the row's own screen row is
// a '|' in its column; past column 79 a character may be split where the row
// runs on, as the screen splits it. Gives each row's own screen row as drawn.
std::vector<cell> check_each_row() {
    scripted_backend backend(FULL_HEIGHT);
    console_open(backend);
    editor.view = {};
    lay_out_view(editor.view, FULL_HEIGHT);
    std::vector<cell> drawn;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        clear_window(screen_last_row());
        draw_row(editor, i);
        const screen_model& s = console_screen();
        const int first = FIRST_TABLE_ROW + i;
        for (std::size_t k = 0; k < s.cells.size(); ++k) {
            const std::size_t col = k % SCREEN_COLS, r = k / SCREEN_COLS;
            FUZZ_CHECK(s.cells[k].attr == BLANK_ATTR, "entry %d stands out in column %zu of row %zu", i, col, r);
            FUZZ_CHECK(r >= static_cast<std::size_t>(first) || s.cells[k].ch == ' ',
                       "entry %d is drawn above its row, in column %zu of row %zu", i, col, r);
        }
        const std::vector<std::size_t> separators = check_row(row_bytes(s, first), i);
        drawn.insert(drawn.end(), s.row(first), s.row(first) + SCREEN_COLS);

        wchar_t shown[SCREEN_COLS] = {};  // what starts in each column
        for (const glyph& g : render_row(s, first, terminal_width)) shown[g.col] = g.wc;
        for (const std::size_t k : separators) {
            FUZZ_CHECK(k >= SCREEN_COLS || shown[k] == L'|', "entry %d shows U+%04X where its separator is", i,
                       static_cast<unsigned>(shown[k]));
        }
    }
    console_close();
    return drawn;
}

// The marker moved down to the entry and right to the field, a key at a time:
// at each wait the selected field's marker column on the selected entry's row
// holds the '>', and no other column of the table rows differs from the rows
// drawn alone (drawn, from check_each_row) by a '>'. Each character on the
// table rows is one the row shows without the marker, in the same column, or
// the marker, a blank or a '?'. A half of a character shown alone, or a
// separator taken into a character, would be some other character.
void check_marker_on(int entry, int field, const std::vector<cell>& drawn) {
    scripted_backend backend(FULL_HEIGHT);
    for (int i = 0; i < entry; ++i) backend.press(KEY_WORD_DOWN);
    for (int f = 0; f < field; ++f) backend.press(KEY_WORD_RIGHT);
    // Each row as drawn without the marker, and what the terminal shows of it,
    // on the screen the table screen first waits on. A row begins with a
    // blank, so the row above cannot run into it.
    screen_model unmarked, before;
    wchar_t plain[ENTRY_COUNT][SCREEN_COLS] = {};
    int keys_taken = 0;
    backend.watch = [&](const screen_model& shown) {
        if (unmarked.rows == 0) {
            unmarked = shown;
            for (int i = 0; i < ENTRY_COUNT; ++i) {
                const int r = FIRST_TABLE_ROW + i;
                std::copy_n(drawn.begin() + i * SCREEN_COLS, SCREEN_COLS, unmarked.row(r));
                for (const glyph& g : render_row(unmarked, r, terminal_width)) plain[i][g.col] = g.wc;
            }
        }
        const int marked_entry = std::min(keys_taken, entry), marked_field = std::min(keys_taken - marked_entry, field);
        ++keys_taken;
        for (int i = 0; i < ENTRY_COUNT; ++i) {
            const int r = FIRST_TABLE_ROW + i;
            for (int col = 0; col < SCREEN_COLS; ++col) {
                const bool marker_here = i == marked_entry && col == field_table[marked_field].marker_col;
                const bool new_marker = shown.row(r)[col].ch == '>' && unmarked.row(r)[col].ch != '>';
                FUZZ_CHECK(marker_here ? shown.row(r)[col].ch == '>' : !new_marker,
                           "with field %d of entry %d selected, entry %d %s a marker in column %d", marked_field,
                           marked_entry, i, marker_here ? "lacks" : "shows", col);
            }
            // Rows as they were at the key before have been looked at.
            if (!shown.dirty_rows[r] || same_row(shown, unmarked, r) ||
                (before.rows != 0 && same_row(shown, before, r)) ||
                differs_in_single_bytes(shown.row(r), unmarked.row(r))) {
                continue;
            }
            for (const glyph& g : render_row(shown, r, terminal_width)) {
                FUZZ_CHECK(g.wc == L'>' || g.wc == L' ' || g.wc == L'?' || g.wc == plain[i][g.col],
                           "entry %d shows U+%04X in column %d beside the marker, U+%04X without it", i,
                           static_cast<unsigned>(g.wc), g.col, static_cast<unsigned>(plain[i][g.col]));
            }
        }
        before = shown;
    };
    console_open(backend);
    run_table_screen(editor);
    console_close();
}

void draw_at_scroll_position(int rows, int top) {
    scripted_backend backend(rows);
    console_open(backend);
    table_view& view = editor.view;
    view = {};
    lay_out_view(view, rows);
    view.view_top = static_cast<std::int16_t>(top % (std::max(0, ENTRY_COUNT - 1 - view.rows_below_top) + 1));
    clear_window(screen_last_row());
    draw_table(editor);
    for (int r = 0; r < rows; ++r) check_glyphs(console_screen(), r, terminal_width);
    console_close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    const char* tmp = std::getenv("TMPDIR");
    work_dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/load_and_draw_fuzz.XXXXXX";
    start_dir = open(".", O_RDONLY | O_DIRECTORY);
    FUZZ_CHECK(start_dir >= 0 && mkdtemp(work_dir.data()) != nullptr, "no working folder");
    std::atexit(remove_work_dir);
    // The messages of failed loads are of no interest here.
    FUZZ_CHECK(std::freopen("/dev/null", "w", stdout) != nullptr, "no /dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!load(data, size)) return 0;
    const std::vector<cell> drawn = check_each_row();
    const choice c = chosen(data, size);
    check_marker_on(c.entry, c.field, drawn);
    draw_at_scroll_position(c.rows, c.top);
    return 0;
}
