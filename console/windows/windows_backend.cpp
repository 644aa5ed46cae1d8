#include "console/windows/windows_backend.h"

#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "console/render_row.h"
#include "console/terminal.h"
#include "console/windows/windows_console_calls.h"
#include "console/windows/windows_keys.h"
#include "console/windows/windows_restore.h"
#include "text/windows/wide_text.h"

namespace {

constexpr UINT CP932 = 932;
// Records read at once: a paste of this many keys' events is one read.
constexpr DWORD BATCH_RECORDS = 2048;
// How long a console has to answer the question about bracketed paste.
constexpr DWORD PROBE_MS = 300;
// Turns bracketed paste on, asks whether it is on (DECRQM), then asks for the
// attributes (DA1), which every console that reads such sequences answers.
constexpr std::wstring_view PROBE = L"\x1b[?2004h\x1b[?2004$p\x1b[c";
constexpr std::wstring_view PASTE_OFF = L"\x1b[?2004l";
// Pointer reports as a terminal gives them (presses and releases, SGR form).
constexpr std::wstring_view POINTER_ON = L"\x1b[?1000h\x1b[?1006h";
constexpr std::string_view PASTE_SET = "\x1b[?2004;1$y", PASTE_ALWAYS_SET = "\x1b[?2004;3$y";

struct code_range {
    wchar_t first, last;
};

// The characters of code page 932 that a console draws two cells wide: kana,
// kanji, CJK symbols and full-width forms. Windows Terminal, like a terminal
// under wine, gives every other character one cell, Greek, Cyrillic and the
// line-drawing and other symbols among them.
constexpr code_range wide_ranges[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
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

std::int64_t now_ms() { return static_cast<std::int64_t>(GetTickCount64()); }

// The UTF-8 of the characters that key-down events carry: with
// virtual-terminal input, the bytes a terminal would send.
std::string vt_bytes(const INPUT_RECORD* records, DWORD count) {
    std::wstring text;
    for (DWORD i = 0; i < count; ++i) {
        const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
        if (records[i].EventType != KEY_EVENT || !k.bKeyDown || k.uChar.UnicodeChar == 0) continue;
        text.append(std::max<WORD>(k.wRepeatCount, 1), k.uChar.UnicodeChar);
    }
    return wide_to_utf8(text);
}

// Whether the answer to PROBE, as far as it came, is complete: the DA1
// answer (ESC [ ? … c) ends it.
bool probe_answered(std::string_view answer) {
    const std::size_t da = answer.rfind("\x1b[?");
    return da != std::string_view::npos && answer.find('c', da) != std::string_view::npos &&
           answer.find('$', da) == std::string_view::npos;
}

// The window's size, and whether the buffer is as large, no more.
bool window_size(HANDLE screen, int& cols, int& rows, bool& buffer_fits) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!windows_console_ops.screen_info(screen, &info)) return false;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    buffer_fits = info.dwSize.X == cols && info.dwSize.Y == rows;
    return true;
}

bool window_size(HANDLE screen, int& cols, int& rows) {
    bool buffer_fits = false;
    return window_size(screen, cols, rows, buffer_fits);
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
    error = display_too_small("console", cols, rows);
    if (!error.empty()) return nullptr;
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) {
        error = "cannot make a console screen buffer";
        return nullptr;
    }
    install_console_restore({input, output, screen, input_mode, GetConsoleCP(), GetConsoleOutputCP()});

    const bool wine = running_under_wine();
    static windows_backend backend(input, screen, cols, rows, wine);
    CONSOLE_CURSOR_INFO cursor{};
    if (GetConsoleCursorInfo(screen, &cursor)) backend.cursor_size_ = cursor.dwSize;
    // The classic console draws kana and kanji only under code page 932; where
    // it cannot be had, the text still reaches the console as Unicode.
    SetConsoleCP(CP932);
    SetConsoleOutputCP(CP932);
    const bool pointer = pointer_wanted();
    const DWORD keys_mode = table_input_mode(input_mode, pointer);
    // Without wrapping, text that reaches the last cell of the last row does
    // not move the buffer up.
    if (!SetConsoleMode(input, keys_mode) || !SetConsoleMode(screen, ENABLE_PROCESSED_OUTPUT)) {
        restore_console();
        error = "the console does not let its input mode be set";
        return nullptr;
    }
    backend.fit_to_window();
    SetConsoleActiveScreenBuffer(screen);
    // wine's console reads no terminal sequences: the question would only show.
    if (!wine) backend.use_vt_input(keys_mode, ENABLE_PROCESSED_OUTPUT, pointer);
    return &backend;
}

// Every key as an event, window size changes too; Ctrl-C stays a signal, as
// on a terminal. The pointer's records too, unless the user leaves the pointer
// to the console: Quick Edit, which would take every click for a selection,
// is then off until the console is given back; otherwise it stays as the user
// set it.
DWORD windows_backend::table_input_mode(DWORD user_mode, bool pointer) {
    constexpr DWORD keys = ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT;
    if (!pointer) return (user_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS)) | keys;
    return (user_mode & ENABLE_INSERT_MODE) | ENABLE_EXTENDED_FLAGS | ENABLE_MOUSE_INPUT | keys;
}

windows_backend::windows_backend(HANDLE input, HANDLE screen, int cols, int rows, bool wide_takes_one_cell)
    : input_(input), screen_(screen), cols_(cols), rows_(rows), wide_takes_one_cell_(wide_takes_one_cell) {
    decoder_.utf8 = true;
}

bool windows_backend::use_vt_input(DWORD input_mode, DWORD output_mode, bool pointer) {
    const windows_console_calls& c = windows_console_ops;
    if (!c.set_mode(input_, input_mode | ENABLE_VIRTUAL_TERMINAL_INPUT)) return false;
    const bool sequences_shown = c.set_mode(screen_, output_mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    if (sequences_shown) {
        note_bracketed_paste(true);
        DWORD written = 0;
        c.write_text(screen_, PROBE.data(), static_cast<DWORD>(PROBE.size()), &written);
        std::string answer;
        const std::int64_t deadline = now_ms() + PROBE_MS;
        for (std::int64_t left = PROBE_MS; !probe_answered(answer) && left > 0; left = deadline - now_ms()) {
            static INPUT_RECORD records[BATCH_RECORDS];
            DWORD n = 0;
            if (!c.wait_input(input_, static_cast<DWORD>(left)) || !c.read_input(input_, records, BATCH_RECORDS, &n))
                break;
            answer += vt_bytes(records, n);
        }
        vt_input_ = answer.find(PASTE_SET) != std::string::npos || answer.find(PASTE_ALWAYS_SET) != std::string::npos;
        if (vt_input_ && pointer) {
            c.write_text(screen_, POINTER_ON.data(), static_cast<DWORD>(POINTER_ON.size()), &written);
            note_pointer_reports(true);
        }
    }
    if (!vt_input_) {
        // Keys as key events, and the batch rule for pastes; a console that took
        // the mode without saying so has it turned off again.
        DWORD written = 0;
        if (sequences_shown) c.write_text(screen_, PASTE_OFF.data(), static_cast<DWORD>(PASTE_OFF.size()), &written);
        note_bracketed_paste(false);
        c.set_mode(input_, input_mode);
        c.set_mode(screen_, output_mode);
    }
    return vt_input_;
}

void windows_backend::stop() { restore_console(); }

// The buffer as large as the window, so that nothing scrolls, and blank in
// the attribute of blanked cells beyond the 80 columns too.
// A buffer that is already so is left alone: setting a buffer to the size
// it has makes a console report a change of size all the same.
void windows_backend::fit_to_window() {
    bool buffer_fits = false;
    if (!window_size(screen_, cols_, rows_, buffer_fits)) return;
    if (!buffer_fits) {
        const SMALL_RECT window = {0, 0, static_cast<SHORT>(cols_ - 1), static_cast<SHORT>(rows_ - 1)};
        windows_console_ops.set_window(screen_, &window);
        windows_console_ops.set_buffer_size(screen_, {static_cast<SHORT>(cols_), static_cast<SHORT>(rows_)});
    }
    windows_console_ops.blank(screen_, BLANK_ATTR, static_cast<DWORD>(cols_) * static_cast<DWORD>(rows_));
}

// A report of a buffer as large as the window, and the window as it was,
// changes nothing: it is the answer to the buffer's own fitting, or to none.
bool windows_backend::size_changed(const WINDOW_BUFFER_SIZE_RECORD& r) {
    int cols = 0, rows = 0;
    bool buffer_fits = false;
    if (!window_size(screen_, cols, rows, buffer_fits)) return false;
    return cols != cols_ || rows != rows_ || !buffer_fits || r.dwSize.X != cols_ || r.dwSize.Y != rows_;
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
        windows_console_ops.set_cursor_position(
            screen_, {static_cast<SHORT>(console_cell(m, r, glyphs[first].col)), static_cast<SHORT>(r)});
        windows_console_ops.set_text_attribute(screen_, glyphs[first].attr);
        write(text.data(), text.size());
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
        windows_console_ops.set_cursor_info(screen_, &cursor);
        cursor_shown_ = m.cursor_visible;
    }
    if (m.cursor_visible && m.caret_row < rows) {
        const int col = console_cell(m, m.caret_row, m.caret_col);
        windows_console_ops.set_cursor_position(screen_, {static_cast<SHORT>(col), static_cast<SHORT>(m.caret_row)});
    }
}

void windows_backend::read_batch() {
    static INPUT_RECORD records[BATCH_RECORDS];  // too large for the stack
    DWORD n = 0;
    if (!windows_console_ops.read_input(input_, records, BATCH_RECORDS, &n)) {
        ended_ = true;
        return;
    }
    // Only a change of size counts; the reports of none are taken out.
    DWORD kept = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            if (!size_changed(records[i].Event.WindowBufferSizeEvent)) continue;
            fit_to_window();
        }
        records[kept++] = records[i];
    }
    if (vt_input_) {
        std::vector<input_event> pointer;
        for (DWORD i = 0; i < kept; ++i) {
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) inputs_.push_back(input_event::resized());
            if (records[i].EventType == MOUSE_EVENT) mouse_inputs(records[i].Event.MouseEvent, buttons_, pointer);
        }
        inputs_.insert(inputs_.end(), pointer.begin(), pointer.end());
        decoder_feed(decoder_, vt_bytes(records, kept), now_ms());
        return;
    }
    if (!read_was_full_) paste_ = paste_state::none;
    read_was_full_ = n == BATCH_RECORDS;
    for (const input_event& e : batch_inputs(records, kept, paste_, alt_, buttons_)) inputs_.push_back(e);
}

bool windows_backend::input_waiting() {
    if (!inputs_.empty() || (vt_input_ && decoder_holds_input(decoder_))) return true;
    // Records that give no input (released keys, modifiers, focus) are taken
    // away, so that waiting input means a key.
    for (;;) {
        INPUT_RECORD record{};
        DWORD n = 0;
        // A console that can no longer be read has ended, which the next read gives.
        if (!windows_console_ops.peek_input(input_, &record, 1, &n)) return true;
        if (n == 0) return false;
        input_event ignored;
        std::vector<input_event> pointer;
        // The record stays to be read again, unless it gives nothing.
        alt_code alt = alt_;
        DWORD buttons = buttons_;
        if (record.EventType == MOUSE_EVENT) mouse_inputs(record.Event.MouseEvent, buttons, pointer);
        if ((record.EventType == WINDOW_BUFFER_SIZE_EVENT && size_changed(record.Event.WindowBufferSizeEvent)) ||
            (record.EventType == KEY_EVENT && key_event_input(record.Event.KeyEvent, alt, ignored)) ||
            !pointer.empty()) {
            return true;
        }
        windows_console_ops.read_input(input_, &record, 1, &n);
        alt_ = alt;
        buttons_ = buttons;
    }
}

input_event windows_backend::next_input() {
    for (;;) {
        if (!inputs_.empty()) {
            const input_event e = inputs_.front();
            inputs_.pop_front();
            return e;
        }
        if (vt_input_) {
            // What came while the editor was busy may finish a sequence begun
            // before it: it is read before the decoder judges the sequence by the time.
            if (decoder_holds_input(decoder_) && !ended_ && windows_console_ops.wait_input(input_, 0)) read_batch();
            if (const std::optional<input_event> e = decoder_next(decoder_, now_ms())) return *e;
            // An unfinished sequence (a lone Esc) is taken as it stands once no more comes in time.
            const std::int64_t deadline = decoder_deadline(decoder_);
            if (deadline >= 0 && !windows_console_ops.wait_input(
                                     input_, static_cast<DWORD>(std::max<std::int64_t>(deadline - now_ms(), 0)))) {
                continue;
            }
        }
        if (ended_) return input_event::end();
        read_batch();
    }
}

bool windows_backend::input_within(int ms) {
    const std::int64_t deadline = now_ms() + ms;
    for (;;) {
        if (ended_ || input_waiting()) return true;
        const std::int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        windows_console_ops.wait_input(input_, static_cast<DWORD>(left));
    }
}

void windows_backend::discard_input() {
    INPUT_RECORD record{};
    DWORD n = 0;
    while (!ended_ && windows_console_ops.peek_input(input_, &record, 1, &n) && n > 0) read_batch();
    std::erase_if(inputs_, [](const input_event& e) { return e.kind != input_event::type::resize; });
    decoder_discard(decoder_);
}

// Input is read as it comes while a message is held: keys typed then come in
// reads of their own, as at the table, where left to pile up they would come
// in one read, which the key-event path takes for a paste and drops.
void windows_backend::sleep_until(const timespec& deadline) {
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
        if (ns <= 0) return;
        const DWORD ms = static_cast<DWORD>((ns + 999999) / 1000000);
        if (ended_) {
            windows_console_ops.pause(ms);
        } else if (windows_console_ops.wait_input(input_, ms)) {
            read_batch();
        }
    }
}

void windows_backend::bell() { write(L"\a", 1); }

void windows_backend::write(const wchar_t* text, std::size_t size) {
    DWORD written = 0;
    windows_console_ops.write_text(screen_, text, static_cast<DWORD>(size), &written);
}
