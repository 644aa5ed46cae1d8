#include "console/message_row.h"

#include <algorithm>

#include "console/console.h"
#include "console/key_word.h"
#include "text/cp932.h"

std::string covering(std::string_view text, std::size_t columns) {
    static const std::string space = cp932("　");
    std::string covered(text);
    while (covered.size() + 1 < columns) covered += space;
    if (covered.size() < columns) covered += ' ';
    return covered;
}

std::size_t shown_columns(int row) {
    const screen_model& s = console_screen();
    if (row < 0 || row >= s.rows) return 0;
    std::size_t columns = SCREEN_COLS;
    while (columns > 0 && s.row(row)[columns - 1].ch == ' ') --columns;
    return columns;
}

void put_message(int row, std::string_view text, std::size_t columns) {
    set_cursor(0, row);
    put_text(covering(text, std::max(columns, shown_columns(row))));
}

answer ask_yes_no(int row, std::string_view question, bool esc_answers_no) {
    put_message(row, question);
    // Only a key pressed after the question was shown answers it: a burst of
    // input that holds the answer key (s then 1) must not answer for the user.
    discard_waiting_input();
    for (;;) {
        const input_event e = next_key();
        if (e.kind == input_event::type::end_of_input) return answer::input_ended;
        if (key_char(e.word) == '1') return answer::yes;
        if (key_char(e.word) == '2' || (esc_answers_no && e.word == KEY_WORD_ESC)) return answer::no;
    }
}
