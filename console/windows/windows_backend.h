// The Windows console backend: shows the screen model in a screen buffer of
// its own, as the alternate screen on a terminal, and reads key events.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "console/backend.h"
#include "console/key_decoder.h"
#include "console/windows/windows_input_batch.h"

class windows_backend final : public console_backend {
public:
    // Takes over the console. On failure returns nullptr and says why in error.
    static windows_backend* start(std::string& error);
    // Gives the console back as the user had it; safe to call more than once.
    static void stop();
    // The input mode the table reads in, from the one the user had.
    static DWORD table_input_mode(DWORD user_mode, bool pointer);

    // A backend on these handles, through windows_console_ops. wine's console
    // gives a wide character one cell, where Windows gives it two.
    windows_backend(HANDLE input, HANDLE screen, int cols, int rows, bool wide_takes_one_cell);
    // Asks the console whether it gives keys as a terminal's sequences with
    // pastes marked (bracketed paste), and reads them so where it does. The
    // screen's mode is output_mode, with virtual-terminal processing while asking.
    // Where it does and pointer is true, the pointer is asked for in a
    // terminal's reports too, which such a console may give instead of records.
    bool use_vt_input(DWORD input_mode, DWORD output_mode, bool pointer = false);

    int cols() override { return cols_; }
    int rows() override { return rows_; }
    void present(screen_model& m) override;
    // The buffer blanked whole; the next present writes every row of the model into it.
    void repaint() override { fit_to_window(); }
    bool input_waiting() override;
    input_event next_input() override;
    bool input_within(int ms) override;
    // Reads the waiting records off rather than flushing them, so that a paste
    // they begin keeps its rest text.
    void discard_input() override;
    void sleep_until(const timespec& deadline) override;
    void bell() override;

private:
    void fit_to_window();
    bool size_changed(const WINDOW_BUFFER_SIZE_RECORD& r);
    // Reads what is waiting, or waits for input, into inputs_ or the decoder.
    void read_batch();
    // The console cell at which the text of byte column col of a row starts.
    int console_cell(const screen_model& m, int r, int col) const;
    void write_row(const screen_model& m, int r);
    void write(const wchar_t* text, std::size_t size);

    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE screen_ = INVALID_HANDLE_VALUE;
    int cols_ = 0, rows_ = 0;
    DWORD cursor_size_ = 25;
    bool cursor_shown_ = true;
    bool wide_takes_one_cell_ = false;
    bool ended_ = false;
    std::deque<input_event> inputs_;
    // Key events: where a paste stands, and whether the last read filled the buffer.
    paste_state paste_ = paste_state::none;
    bool read_was_full_ = false;
    alt_code alt_;
    DWORD buttons_ = 0;  // the pointer's, as the last mouse record left them
    // Virtual-terminal input: the characters are a terminal's bytes.
    bool vt_input_ = false;
    key_decoder decoder_;
};
