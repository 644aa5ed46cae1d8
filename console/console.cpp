#include "console/console.h"

#include <algorithm>
#include <string>
#include <utility>

#include "console/key_word.h"
#include "console/ticks.h"
#include "text/messages.h"

namespace {
screen_model screen;
console_backend* backend = nullptr;
bool input_ended = false;
std::function<void(const screen_model&)> resize_hook;

bool fits(int cols, int rows) { return cols >= MIN_COLS && rows >= MIN_ROWS; }
bool display_fits() { return fits(backend->cols(), backend->rows()); }

// An ASCII 'x': most terminals draw the multiplication sign one column wide.
std::string size_text(int cols, int rows) { return std::to_string(cols) + "x" + std::to_string(rows); }

// Shown from the top-left corner while the program runs; a narrower display
// cuts it at a whole character.
std::string too_small_notice() { return filled(screen_message(msg::too_small), {size_text(MIN_COLS, MIN_ROWS)}); }

// Every input passes here, after the screen has been shown. Ctrl-L repaints
// before any screen sees it.
input_event read_input() {
    if (input_ended) return input_event::end();
    backend->present(screen);
    const input_event e = backend->next_input();
    input_ended = e.kind == input_event::type::end_of_input;
    if (e.word == KEY_WORD_CTRL_L) console_repaint();
    return e;
}

// Shows a one-line notice on a display too small for the layout until it is
// large enough again, then has the screen drawn anew at its new size. Each
// size is drawn on a display blanked whole: rows of the old size, or text of
// other programs, would otherwise stay beside the notice where the terminal
// keeps them.
void follow_resize() {
    const screen_model before = screen;
    while (!display_fits()) {
        model_reset(screen, std::max(backend->rows(), 1));
        model_clear(screen, screen.rows - 1);
        screen.cursor_visible = false;
        model_write(screen, too_small_notice());
        backend->repaint();
        input_event e;
        do {
            e = read_input();
            if (e.kind == input_event::type::end_of_input) return;
        } while (e.kind != input_event::type::resize);
    }
    model_reset(screen, backend->rows());
    screen.cursor_visible = before.cursor_visible;
    backend->repaint();
    if (resize_hook) resize_hook(before);
}

}  // namespace

std::string display_too_small(std::string_view display, int cols, int rows) {
    if (fits(cols, rows)) return {};
    return "the " + std::string(display) + " is " + size_text(cols, rows) + "; the table screen needs at least " +
           size_text(MIN_COLS, MIN_ROWS);
}

void console_open(console_backend& b) {
    backend = &b;
    input_ended = false;
    resize_hook = {};
    model_reset(screen, b.rows());
}

void console_on_resize(std::function<void(const screen_model&)> hook) { resize_hook = std::move(hook); }

void copy_row_from(const screen_model& saved, int saved_row, int row) {
    if (saved_row < 0 || saved_row >= saved.rows || row < 0 || row >= screen.rows) return;
    std::copy(saved.row(saved_row), saved.row(saved_row) + SCREEN_COLS, screen.row(row));
    model_touch_rows(screen, row, row);
}

void console_close() {
    if (backend == nullptr) return;
    backend->present(screen);
    backend = nullptr;
}

const screen_model& console_screen() { return screen; }

void set_cursor(int col, int row) {
    screen.caret_col = std::clamp(col, 0, SCREEN_COLS - 1);
    screen.caret_row = std::clamp(row, 0, screen.rows - 1);
}

void cursor_on() { screen.cursor_visible = true; }
void cursor_off() { screen.cursor_visible = false; }

void scroll_up_line(int top, int bottom) { model_scroll_up(screen, top, std::min(bottom, screen.rows - 1)); }
void scroll_down_line(int top, int bottom) { model_scroll_down(screen, top, std::min(bottom, screen.rows - 1)); }
void clear_window(int bottom) { model_clear(screen, std::min(bottom, screen.rows - 1)); }
int screen_last_row() { return screen.rows - 1; }

void console_repaint() {
    model_touch_rows(screen, 0, screen.rows - 1);
    backend->repaint();
}

void put_text(std::string_view bytes) { model_write(screen, bytes); }

void paint_cells(int col, int row, int count, std::uint8_t attr) { model_paint(screen, col, row, count, attr); }

input_event next_key() {
    input_event e = read_input();
    if (e.kind == input_event::type::resize) follow_resize();
    if (e.kind == input_event::type::end_of_input) e.word = KEY_WORD_ESC;
    return e;
}

void console_show() { backend->present(screen); }

bool key_ready() {
    backend->present(screen);
    return input_ended || backend->input_waiting();
}

bool input_within(int ms) {
    backend->present(screen);
    return input_ended || backend->input_within(ms);
}

void discard_waiting_input() {
    backend->present(screen);
    backend->discard_input();
}

bool console_input_ended() { return input_ended; }

void wait_ticks(int n) {
    backend->present(screen);
    backend->sleep_until(tick_deadline(n));
}

void console_bell() { backend->bell(); }
