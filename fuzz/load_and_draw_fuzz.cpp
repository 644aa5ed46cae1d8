// Loads any bytes as the data file and draws the table from them: every row on
// its own against the record's values, then the whole table at several screen
// heights and every scroll position, each screen row turned into glyphs.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "console/console.h"
#include "console/render_row.h"
#include "console/scripted_backend.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "editor/view_state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/glyph_check.h"

namespace {

constexpr std::size_t IMAGE_SIZE = PROVINCE_TABLE_SIZE + DAIMYO_TABLE_SIZE;
constexpr int FULL_HEIGHT = 25;
constexpr int HEIGHTS[] = {5, 14, 19, FULL_HEIGHT};  // the smallest, scrolling, exactly all rows, the usual

// The file is a raw image of both tables: a shorter one does not load, and
// bytes past the image are not read.
bool load_image(const std::uint8_t* data, std::size_t size) {
    if (size < IMAGE_SIZE) return false;
    std::memcpy(province_table, data, PROVINCE_TABLE_SIZE);
    std::memcpy(daimyo_table, data + PROVINCE_TABLE_SIZE, DAIMYO_TABLE_SIZE);
    return true;
}

int terminal_width(wchar_t wc) { return wcwidth(wc); }

std::string right_aligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// A name as it may be shown: up to its terminator, never past its field.
std::string shown_name(const char (&name)[NAME_SIZE], std::size_t width) {
    return right_aligned(std::string(name, strnlen(name, NAME_SIZE)), width);
}

// Table row i, put together from the record's values independently of the drawing code.
std::string expected_row(int i) {
    const province& p = province_table[i];
    const daimyo& d = daimyo_table[i];
    std::string row = " " + right_aligned(std::to_string(i + 1), 6) + "|" + shown_name(p.name, 9);
    for (const le16 v : {p.gold, p.rice, p.town, p.kokudaka, p.loyalty, p.troops, p.training}) {
        row += "|" + right_aligned(std::to_string(std::int16_t{v}), 4);
    }
    row += "|" + shown_name(d.name, 12);
    for (const le16 v : {d.politics, d.combat, d.charisma}) row += "|" + right_aligned(std::to_string(std::int16_t{v}), 4);
    return row;
}

void set_view(int rows, int top) {
    view_span = static_cast<std::int16_t>(rows - 5);
    prompt_row = static_cast<std::int16_t>(view_span + 3);
    view_top = static_cast<std::int16_t>(top);
}

// Each row drawn on a blank screen is the screen its expected text makes.
void check_each_row() {
    scripted_backend backend(FULL_HEIGHT);
    console_open(backend);
    set_view(FULL_HEIGHT, 0);
    screen_model expected;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        clear_window(screen_last_row());
        draw_row(i);
        model_reset(expected, FULL_HEIGHT);
        model_clear(expected, FULL_HEIGHT - 1);
        expected.cursor_row = i + 2;
        model_write(expected, expected_row(i));
        FUZZ_CHECK(console_screen().cells == expected.cells, "entry %d is drawn otherwise than its values", i);
    }
    console_close();
}

void draw_at_every_scroll_position(int rows) {
    scripted_backend backend(rows);
    console_open(backend);
    const int last_top = std::max(0, ENTRY_COUNT - 1 - (rows - 5));
    for (int top = 0; top <= last_top; ++top) {
        set_view(rows, top);
        clear_window(screen_last_row());
        draw_table();
        const screen_model& screen = console_screen();
        for (int r = 0; r < screen.rows; ++r) check_glyphs(screen.row(r), render_row(screen.row(r), terminal_width), terminal_width);
    }
    console_close();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!load_image(data, size)) return 0;
    check_each_row();
    for (const int rows : HEIGHTS) draw_at_every_scroll_position(rows);
    return 0;
}
