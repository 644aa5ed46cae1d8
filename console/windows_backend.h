// The Windows console backend: shows the screen model in a screen buffer of
// its own, as the alternate screen on a terminal, and reads key events.
#pragma once

#include <windows.h>

#include <string>

#include "console/backend.h"

class windows_backend final : public console_backend {
public:
    // Takes over the console. On failure returns nullptr and says why in error.
    static windows_backend* start(std::string& error);
    // Gives the console back as the user had it; safe to call more than once.
    static void stop();

    int cols() override { return cols_; }
    int rows() override { return rows_; }
    void present(screen_model& m) override;
    // The buffer blanked whole; the next present writes every row of the model into it.
    void repaint() override { fit_to_window(); }
    bool input_waiting() override;
    input_event next_input() override;
    void sleep_until(const timespec& deadline) override;
    void bell() override;

private:
    windows_backend() = default;
    void fit_to_window();
    // The input a record gives; false for one that gives none.
    bool take(const INPUT_RECORD& record, input_event& out);
    // The console cell at which the text of byte column col of a row starts.
    int console_cell(const screen_model& m, int r, int col) const;
    void write_row(const screen_model& m, int r);

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    int cols_ = 0, rows_ = 0;
    DWORD cursor_size_ = 25;
    bool cursor_shown_ = true;
    // wine's console gives a wide character one cell, where Windows gives it two.
    bool wide_takes_one_cell_ = false;
    // A key event may stand for the same key pressed several times.
    input_event repeated_{};
    int repeats_ = 0;
};
