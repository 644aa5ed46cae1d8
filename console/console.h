// The console services the editor draws and reads through: a PC text screen
// with a cursor, scrolling, blanking, key words and clock ticks, kept as a
// model and shown by a backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/key_word.h"
#include "console/screen_model.h"

// The smallest display the screen layout works on.
constexpr int MIN_COLS = SCREEN_COLS;
constexpr int MIN_ROWS = 5;

// Why the table screen cannot start on a display of cols x rows, named as
// display ("terminal", "console"); empty where the display is large enough.
std::string display_too_small(std::string_view display, int cols, int rows);

// Binds the console to a backend and sizes the screen to it.
void console_open(console_backend& backend);
// Called after the display changed size, with the screen as it was before:
// the model is blank at the new size, and the hook draws it again. While the
// display is smaller than MIN_COLS x MIN_ROWS the console shows only a notice
// and holds all input back. Every resize repaints the whole display, since
// terminals differ in what they keep of the old rows. The hook holds what it
// draws (a screen's state); an empty one draws nothing, and console_open sets none.
void console_on_resize(std::function<void(const screen_model& before)> hook);
// Puts a row of a saved screen back, cells and attributes, at row.
void copy_row_from(const screen_model& saved, int saved_row, int row);
// Shows what is left to show and unbinds the backend.
void console_close();

const screen_model& console_screen();

void set_cursor(int col, int row);
void cursor_on();
void cursor_off();
// The window from row top to bottom, all 80 columns, up or down one line.
void scroll_up_line(int top, int bottom);
void scroll_down_line(int top, int bottom);
// Blanks rows 0 to bottom.
void clear_window(int bottom);
int screen_last_row();

// Shows the whole screen again at the next update, every cell from the model,
// whatever other programs have written on the display meanwhile.
void console_repaint();
// next_key repaints on Ctrl-L (KEY_WORD_CTRL_L), whatever screen reads the
// keys (the table, a prompt, a question, the notice of a display too small),
// and still gives it to that screen.

// Text at the cursor, by the screen's text rules.
void put_text(std::string_view bytes);
// Gives count cells from (col, row) on the attribute; text leaves attributes as they are.
void paint_cells(int col, int row, int count, std::uint8_t attr);

// Shows the screen now, before work that may take a moment.
void console_show();
// True when a keystroke is waiting; does not take it.
bool key_ready();
// Shows the screen and waits for the next input: every screen reads its keys
// here, by their words. After the display was resized it is the resize, of
// word 0. Once input has ended (the end of the file, a hang-up) every read
// gives the end, which reads as Esc, so that every screen leaves by its own
// way out.
input_event next_key();
// Shows the screen and waits up to ms milliseconds for input, without taking
// it: true once input is waiting (or has ended), false when none came.
bool input_within(int ms);
// Shows the screen and drops the input already waiting: what follows is
// input sent after the user saw it.
void discard_waiting_input();
// True once input has ended.
bool console_input_ended();
// Returns when the 18.2 Hz clock tick has changed n times.
void wait_ticks(int n);
void console_bell();
