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
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp932.h"
#include "console/key_word.h"
#include "console/render_row.h"
#include "console/scripted_backend.h"
#include "console/terminal_locale.h"
#include "data/data_file.h"
#include "data/fields.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "editor/view_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/table_snapshot.h"
#include "fuzz/glyph_check.h"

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
int start_dir = -1;  // where libFuzzer finds its corpus and artifacts by relative names

void remove_work_dir() { rmdir(work_dir.c_str()); }

// Writes the bytes as the data file in a folder of its own and loads it. A
// failed load leaves both tables as they were.
bool load(const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(chdir(work_dir.c_str()) == 0, "no working folder");
    std::FILE* file = std::fopen("rida.ini", "wb");
    FUZZ_CHECK(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
               "the data file could not be written");
    const table_snapshot before = snapshot_tables();
    const bool loaded = load_data();
    std::remove("rida.ini");
    FUZZ_CHECK(fchdir(start_dir) == 0, "the starting folder is gone");
    FUZZ_CHECK(loaded || snapshot_tables() == before, "a failed load changed the tables");
    return loaded;
}

std::string right_aligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// A name as the row must show it: up to its terminator and never past its
// field, each byte in a cell of its own. A byte that would move the cursor, and
// a first byte of a two-byte character left without its second at the end
// (which would pair with the separator), show as '?'.
std::string shown_name(const char (&field)[NAME_SIZE], std::size_t width) {
    std::string name(field, strnlen(field, NAME_SIZE));
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b == '\n' || b == '\r' || (is_lead_byte(b) && i + 1 == name.size())) {
            name[i] = '?';
        } else if (is_lead_byte(b) && is_trail_byte(static_cast<unsigned char>(name[i + 1]))) {
            ++i;
        }
    }
    return right_aligned(name, width);
}

struct row_text {
    std::string bytes;
    std::vector<std::size_t> separators;  // where the '|' between the values stand

    void add(const std::string& value) {
        if (!bytes.empty()) {
            separators.push_back(bytes.size());
            bytes += '|';
        }
        bytes += value;
    }
    void add_number(std::int16_t value) { add(right_aligned(std::to_string(value), 4)); }
};

// Table row i, put together from the record's values apart from the drawing code.
row_text expected_row(int i) {
    const province& p = province_table[i];
    const daimyo& d = daimyo_table[i];
    row_text row;
    row.add(" " + right_aligned(std::to_string(i + 1), 6));
    row.add(shown_name(p.name, 9));
    for (const le16 v : {p.gold, p.rice, p.town, p.kokudaka, p.loyalty, p.troops, p.training}) row.add_number(v);
    row.add(shown_name(d.name, 12));
    for (const le16 v : {d.politics, d.combat, d.charisma}) row.add_number(v);
    return row;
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

void set_view(int rows, int top) {
    lay_out_view(rows);
    view_top = static_cast<std::int16_t>(top);
}

// Each row drawn alone on a blank screen holds its expected bytes one to a
// cell, running on into the next screen row when it is longer than 80. On the
// terminal every separator on the row's own screen row is a '|' in its column;
// past column 79 a character may be split where the row runs on, as the
// screen splits it.
void check_each_row() {
    scripted_backend backend(FULL_HEIGHT);
    console_open(backend);
    set_view(FULL_HEIGHT, 0);
    const std::vector<cell> blank(console_screen().cells.size(), cell{' ', BLANK_ATTR});
    std::vector<cell> expected = blank;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        clear_window(screen_last_row());
        draw_row(i);
        const row_text row = expected_row(i);
        const int first = FIRST_TABLE_ROW + i;
        for (std::size_t k = 0; k < row.bytes.size(); ++k) {
            expected[first * SCREEN_COLS + k].ch = static_cast<unsigned char>(row.bytes[k]);
        }
        FUZZ_CHECK(console_screen().cells == expected, "entry %d is not drawn as its values", i);
        std::copy_n(blank.begin() + first * SCREEN_COLS, row.bytes.size(), expected.begin() + first * SCREEN_COLS);

        wchar_t shown[SCREEN_COLS] = {};  // what starts in each column
        for (const glyph& g : render_row(console_screen(), first, terminal_width)) shown[g.col] = g.wc;
        for (const std::size_t k : row.separators) {
            FUZZ_CHECK(k >= SCREEN_COLS || shown[k] == L'|', "entry %d shows U+%04X where its separator is", i,
                       static_cast<unsigned>(shown[k]));
        }
    }
    console_close();
}

// The marker moved down to the entry and right to the field: wherever it
// stands on the way, each character on the table rows is one the row shows
// without it, in the same column, or the marker, a blank or a '?'. A half of a
// character shown alone, or a separator taken into a character, would be some
// other character.
void check_marker_on(int entry, int field) {
    scripted_backend backend(FULL_HEIGHT);
    for (int i = 0; i < entry; ++i) backend.press(KEY_WORD_DOWN);
    for (int f = 0; f < field; ++f) backend.press(KEY_WORD_RIGHT);
    // Each row as drawn without the marker, and what the terminal shows of it,
    // from the screen the table screen first waits on. A row begins with a
    // blank, so the row above cannot run into it.
    screen_model unmarked, before;
    wchar_t plain[ENTRY_COUNT][SCREEN_COLS] = {};
    backend.watch = [&](const screen_model& shown) {
        if (unmarked.rows == 0) {
            unmarked = shown;
            for (int i = 0; i < ENTRY_COUNT; ++i) {
                const int r = FIRST_TABLE_ROW + i;
                const std::string text = expected_row(i).bytes.substr(0, SCREEN_COLS);
                for (int col = 0; col < SCREEN_COLS; ++col) unmarked.row(r)[col].ch = static_cast<unsigned char>(text[col]);
                for (const glyph& g : render_row(unmarked, r, terminal_width)) plain[i][g.col] = g.wc;
            }
        }
        for (int i = 0; i < ENTRY_COUNT; ++i) {
            const int r = FIRST_TABLE_ROW + i;
            // Rows as they were at the key before have been looked at.
            if (!shown.dirty_rows[r] || same_row(shown, unmarked, r) || (before.rows != 0 && same_row(shown, before, r)) ||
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
    run_table_screen();
    console_close();
}

void draw_at_scroll_position(int rows, int top) {
    scripted_backend backend(rows);
    console_open(backend);
    lay_out_view(rows);
    view_top = static_cast<std::int16_t>(top % (std::max(0, ENTRY_COUNT - 1 - view_span) + 1));
    clear_window(screen_last_row());
    draw_table();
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
    check_each_row();
    const choice c = chosen(data, size);
    check_marker_on(c.entry, c.field);
    draw_at_scroll_position(c.rows, c.top);
    return 0;
}
