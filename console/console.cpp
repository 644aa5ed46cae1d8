#include "console/console.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/key_word.h"
#include "console/ticks.h"
#include "text/messages.h"

namespace {

// The console while it is open: one display, which every screen draws on and
// reads its keys from.
struct open_console {
    screen_model screen;
    console_backend* backend = nullptr;
    bool input_ended = false;
    std::function<void(const screen_model&)> resize_hook;  // with what it draws
};
open_console console;

bool fits(int cols, int rows) { return cols >= MIN_COLS && rows >= MIN_ROWS; }
bool display_fits() { return fits(console.backend->cols(), console.backend->rows()); }

// An ASCII 'x': most terminals draw the multiplication sign one column wide.
std::string size_text(int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); }

// Shown from the top-left corner while the program runs; a narrower display
// cuts it at a whole character.
std::string too_small_notice() { return filled(screen_message(msg::too_small), {size_text(MIN_COLS, MIN_ROWS)}); }

// Every input passes here, after the screen has been shown. Ctrl-L repaints
// before any screen sees it.
input_event read_input() {
    if (console.input_ended) return input_event::end();
    console.backend->present(console.screen);
    const input_event e = console.backend->next_input();
    console.input_ended = e.kind == input_event::type::end_of_input;
    if (e.word == KEY_WORD_CTRL_L) console_repaint();
    return e;
}

// Shows a one-line notice on a display too small for the layout until it is
// large enough again, then has the screen drawn anew at its new size. Each
// size is drawn on a display blanked whole: rows of the old size, or text of
// other programs, would otherwise stay beside the notice where the terminal
// keeps them.
void follow_resize() {
    const screen_model before = console.screen;
    while (!display_fits()) {
        model_reset(console.screen, std::max(console.backend->rows(), 1));
        model_clear(console.screen, console.screen.rows - 1);
        console.screen.cursor_visible = false;
        model_write(console.screen, too_small_notice());
        console.backend->repaint();
        input_event e;
        do {
            e = read_input();
            if (e.kind == input_event::type::end_of_input) return;
        } while (e.kind != input_event::type::resize);
    }
    model_reset(console.screen, console.backend->rows());
    console.screen.cursor_visible = before.cursor_visible;
    console.backend->repaint();
    if (console.resize_hook) console.resize_hook(before);
}

}  // namespace

std::string display_too_small(std::string_view display, int cols, int rows) {
    if (fits(cols, rows)) return {};
    return "the " + std::string(display) + " is " + size_text(cols, rows) + "; the table screen needs at least " +
           size_text(MIN_COLS, MIN_ROWS);
}

void console_open(console_backend& b) {
    console.backend = &b;
    console.input_ended = false;
    console.resize_hook = {};
    model_reset(console.screen, b.rows());
}

void console_on_resize(std::function<void(const screen_model&)> hook) { console.resize_hook = std::move(hook); }

void copy_row_from(const screen_model& saved, int saved_row, int row) {
    if (saved_row < 0 || saved_row >= saved.rows || row < 0 || row >= console.screen.rows) return;
    std::copy(saved.row(saved_row), saved.row(saved_row) + SCREEN_COLS, console.screen.row(row));
    model_touch_rows(console.screen, row, row);
}

void console_close() {
    if (console.backend == nullptr) return;
    console.backend->present(console.screen);
    console.backend = nullptr;
}

const screen_model& console_screen() { return console.screen; }

void set_cursor(int col, int row) {
    console.screen.caret_col = std::clamp(col, 0, SCREEN_COLS - 1);
    console.screen.caret_row = std::clamp(row, 0, console.screen.rows - 1);
}

void cursor_on() { console.screen.cursor_visible = true; }
void cursor_off() { console.screen.cursor_visible = false; }

void scroll_up_line(int top, int bottom) {
    model_scroll_up(console.screen, top, std::min(bottom, console.screen.rows - 1));
}
void scroll_down_line(int top, int bottom) {
    model_scroll_down(console.screen, top, std::min(bottom, console.screen.rows - 1));
}
void clear_window(int bottom) { model_clear(console.screen, std::min(bottom, console.screen.rows - 1)); }
int screen_last_row() { return console.screen.rows - 1; }

void console_repaint() {
    model_touch_rows(console.screen, 0, console.screen.rows - 1);
    console.backend->repaint();
}

void put_text(std::string_view bytes) { model_write(console.screen, bytes); }

void paint_cells(int col, int row, int count, std::uint8_t attr) { model_paint(console.screen, col, row, count, attr); }

input_event next_key() {
    input_event e = read_input();
    if (e.kind == input_event::type::resize) follow_resize();
    if (e.kind == input_event::type::end_of_input) e.word = KEY_WORD_ESC;
    return e;
}

void console_show() { console.backend->present(console.screen); }

bool key_ready() {
    console.backend->present(console.screen);
    return console.input_ended || console.backend->input_waiting();
}

bool input_within(int ms) {
    console.backend->present(console.screen);
    return console.input_ended || console.backend->input_within(ms);
}

void discard_waiting_input() {
    console.backend->present(console.screen);
    console.backend->discard_input();
}

bool console_input_ended() { return console.input_ended; }

void wait_ticks(int n) {
    console.backend->present(console.screen);
    console.backend->sleep_until(tick_deadline(n));
}

void console_bell() { console.backend->bell(); }
