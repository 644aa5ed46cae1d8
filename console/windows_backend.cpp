#include "console/windows_backend.h"

#include <algorithm>

#include "console/console.h"
#include "console/render_row.h"
#include "console/windows_keys.h"
#include "console/windows_restore.h"

namespace {

constexpr UINT CP932 = 932;

struct code_range {
    wchar_t first, last;
};

// The characters of code page 932 that a console draws two cells wide: kana,
// kanji, CJK symbols and full-width forms. Windows Terminal, like a terminal
// under wine, gives every other character one cell, Greek, Cyrillic and the
// line-drawing and other symbols among them.
constexpr code_range wide_ranges[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},
};

int console_width(wchar_t wc) {
    for (const code_range& r : wide_ranges) {
        if (wc >= r.first && wc <= r.last) return 2;
    }
    return 1;
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool window_size(HANDLE screen, int& cols, int& rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

}  // namespace

windows_backend* windows_backend::start(std::string& error) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD input_mode = 0, output_mode = 0;
    int cols = 0, rows = 0;
    if (!GetConsoleMode(input, &input_mode) || !GetConsoleMode(output, &output_mode) ||
        !window_size(output, cols, rows)) {
        error = "the table screen needs a console on standard input and output";
        return nullptr;
    }
    if (cols < MIN_COLS || rows < MIN_ROWS) {
        error = "the console is " + std::to_string(cols) + "x" + std::to_string(rows) +
                "; the table screen needs at least " + std::to_string(MIN_COLS) + "x" + std::to_string(MIN_ROWS);
        return nullptr;
    }
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        error = "cannot make a console screen buffer";
        return nullptr;
    }
    install_console_restore({input, output, screen, input_mode, GetConsoleCP(), GetConsoleOutputCP()});

    static windows_backend backend;
    backend.input_ = input;
    backend.screen_ = screen;
    backend.wide_takes_one_cell_ = running_under_wine();
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(screen, &cursor)) backend.cursor_size_ = cursor.dwSize;
    SetConsoleCP(CP932);
    SetConsoleOutputCP(CP932);
    // Every key as an event, window size changes too; Ctrl-C stays a signal,
    // as on a terminal. Quick Edit stays as the user set it.
    SetConsoleMode(input, (input_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS)) |
                              ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT);
    // Without wrapping, text that reaches the last cell of the last row does
    // not move the buffer up.
    SetConsoleMode(screen, ENABLE_PROCESSED_OUTPUT);
    backend.fit_to_window();
    SetConsoleActiveScreenBuffer(screen);
    return &backend;
}

void windows_backend::stop() { restore_console(); }

// The buffer as large as the window, so that nothing scrolls, and blank in
// the attribute of blanked cells beyond the 80 columns too.
void windows_backend::fit_to_window() {
    if (!window_size(screen_, cols_, rows_)) return;
    const SMALL_RECT window = {0, 0, static_cast<SHORT>(cols_ - 1), static_cast<SHORT>(rows_ - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &window);
    SetConsoleScreenBufferSize(screen_, {static_cast<SHORT>(cols_), static_cast<SHORT>(rows_)});
    DWORD done = 0;
    const DWORD cells = static_cast<DWORD>(cols_) * static_cast<DWORD>(rows_);
    FillConsoleOutputCharacterW(screen_, L' ', cells, {0, 0}, &done);
    FillConsoleOutputAttribute(screen_, BLANK_ATTR, cells, {0, 0}, &done);
}

int windows_backend::console_cell(const screen_model& m, int r, int col) const {
    if (!wide_takes_one_cell_) return col;
    int cell_index = 0;
    for (const glyph& g : render_row(m, r, console_width)) {
        if (g.col >= col) break;
        ++cell_index;
    }
    return cell_index;
}

// One run of text from the row's first column for each attribute, since wine
// puts separately placed text after a wide character in the wrong column.
void windows_backend::write_row(const screen_model& m, int r) {
    const std::vector<glyph> glyphs = render_row(m, r, console_width);
    for (std::size_t first = 0; first < glyphs.size();) {
        std::wstring text;
        std::size_t end = first;
        for (; end < glyphs.size() && glyphs[end].attr == glyphs[first].attr; ++end) text += glyphs[end].wc;
        SetConsoleCursorPosition(screen_, {static_cast<SHORT>(console_cell(m, r, glyphs[first].col)), static_cast<SHORT>(r)});
        SetConsoleTextAttribute(screen_, glyphs[first].attr);
        DWORD written = 0;
        WriteConsoleW(screen_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        first = end;
    }
}

void windows_backend::present(screen_model& m) {
    const int rows = std::min(m.rows, rows_);
    // The cursor's row is written last: under wine, whose console counts a wide
    // character as one cell, a row written after it leaves the terminal's
    // cursor out of place.
    const int last = m.cursor_visible && m.caret_row < rows ? m.caret_row : -1;
    for (int r = 0; r < rows; ++r) {
        if (r == last || !m.dirty_rows[r]) continue;
        write_row(m, r);
        m.dirty_rows[r] = false;
    }
    if (last >= 0 && m.dirty_rows[last]) {
        write_row(m, last);
        m.dirty_rows[last] = false;
    }
    if (m.cursor_visible != cursor_shown_) {
        const CONSOLE_CURSOR_INFO cursor = {cursor_size_, m.cursor_visible ? TRUE : FALSE};
        SetConsoleCursorInfo(screen_, &cursor);
        cursor_shown_ = m.cursor_visible;
    }
    if (m.cursor_visible && m.caret_row < rows) {
        const int col = console_cell(m, m.caret_row, m.caret_col);
        SetConsoleCursorPosition(screen_, {static_cast<SHORT>(col), static_cast<SHORT>(m.caret_row)});
    }
}

bool windows_backend::take(const INPUT_RECORD& record, input_event& out) {
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        fit_to_window();
        out = input_event::resized();
        return true;
    }
    if (record.EventType != KEY_EVENT || !key_event_input(record.Event.KeyEvent, out)) return false;
    const WORD count = record.Event.KeyEvent.wRepeatCount;
    if (count > 1 && record.Event.KeyEvent.bKeyDown) {
        repeated_ = out;
        repeats_ = count - 1;
    }
    return true;
}

bool windows_backend::input_waiting() {
    if (repeats_ > 0) return true;
    // Records that give no input (released keys, modifiers, focus) are taken
    // away, so that waiting input means a key.
    for (;;) {
        INPUT_RECORD record{};
        DWORD n = 0;
        if (!PeekConsoleInputW(input_, &record, 1, &n) || n == 0) return false;
        input_event ignored;
        if (record.EventType == WINDOW_BUFFER_SIZE_EVENT ||
            (record.EventType == KEY_EVENT && key_event_input(record.Event.KeyEvent, ignored))) {
            return true;
        }
        ReadConsoleInputW(input_, &record, 1, &n);
    }
}

input_event windows_backend::next_input() {
    for (;;) {
        if (repeats_ > 0) {
            --repeats_;
            return repeated_;
        }
        INPUT_RECORD record{};
        DWORD n = 0;
        if (!ReadConsoleInputW(input_, &record, 1, &n)) return input_event::end();
        input_event e;
        if (n == 1 && take(record, e)) return e;
    }
}

void windows_backend::sleep_until(const timespec& deadline) {
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
        if (ns <= 0) return;
        Sleep(static_cast<DWORD>((ns + 999999) / 1000000));
    }
}

void windows_backend::bell() {
    DWORD written = 0;
    WriteConsoleW(screen_, L"\a", 1, &written, nullptr);
}
