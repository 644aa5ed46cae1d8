#include "console/line_input.h"

#include <string_view>

#include "console/console.h"
#include "console/cp932.h"

namespace {

constexpr wchar_t CTRL_U = 0x15;

// Moves the cursor back n columns, across row starts as the text wrapped.
void cursor_back(int n) {
    const screen_model& s = console_screen();
    const int position = s.caret_row * SCREEN_COLS + s.caret_col - n;
    set_cursor(position % SCREEN_COLS, position / SCREEN_COLS);
}

// The size of the last character of a line of whole code page 932 characters.
std::size_t last_char_size(const char* line, std::size_t size) {
    std::size_t i = 0, last = 0;
    while (i < size) {
        last = is_lead_byte(static_cast<unsigned char>(line[i])) && i + 1 < size ? 2 : 1;
        i += last;
    }
    return last;
}

// A line that runs on into the row below takes that row whole, or what stood
// there (the status line) would show behind it. Its last column stays: text
// written there on the last row would move the whole screen up.
void clear_row_below() {
    const screen_model& s = console_screen();
    const int col = s.caret_col, row = s.caret_row;
    if (row >= screen_last_row()) return;
    set_cursor(0, row + 1);
    put_text(std::string(SCREEN_COLS - 1, ' '));
    set_cursor(col, row);
}

void erase_back(std::size_t bytes) {
    cursor_back(static_cast<int>(bytes));
    put_text(std::string(bytes, ' '));
    cursor_back(static_cast<int>(bytes));
}

}  // namespace

bool read_line(char (&buffer)[LINE_BUFFER_SIZE]) {
    std::size_t size = 0;
    bool rang_for_paste = false;  // one bell for what a paste brings that is refused
    for (;;) {
        const input_event e = console_next_input();
        if (!e.pasted) rang_for_paste = false;
        bool enter = false, backspace = false, kill = false;
        switch (e.kind) {
            case input_event::type::end_of_input:
                buffer[0] = '\0';
                return false;
            case input_event::type::resize:
                continue;
            case input_event::type::key:
                enter = e.key == special_key::enter;
                backspace = e.key == special_key::backspace;
                break;
            case input_event::type::character: {
                // Pasted text is only text: its control characters are refused, never obeyed.
                if (!e.pasted) {
                    enter = e.ch == '\r' || e.ch == '\n';
                    backspace = e.ch == '\b' || e.ch == 0x7F;
                    kill = e.ch == CTRL_U;
                    if (enter || backspace || kill) break;
                }
                char bytes[2];
                const int n = e.ch < 0x20 || e.ch == 0x7F ? 0 : wide_to_cp932(e.ch, bytes);
                if (n == 0 || size + n > LINE_BUFFER_SIZE - 1) {
                    if (!rang_for_paste) console_bell();
                    rang_for_paste = e.pasted;
                    continue;
                }
                std::copy(bytes, bytes + n, buffer + size);
                size += n;
                if (console_screen().caret_col + n >= SCREEN_COLS) clear_row_below();
                put_text({bytes, static_cast<std::size_t>(n)});
                continue;
            }
        }
        if (enter) break;
        if (backspace && size > 0) {
            const std::size_t last = last_char_size(buffer, size);
            erase_back(last);
            size -= last;
        }
        if (kill && size > 0) {
            erase_back(size);
            size = 0;
        }
    }
    buffer[size] = '\0';
    return true;
}
