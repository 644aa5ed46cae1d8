#include "console/line_input.h"

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "text/cp932.h"

namespace {

constexpr std::size_t MAX_LINE = LINE_BUFFER_SIZE - 1;

// The line and the byte before which the next character goes. The screen's
// caret stands there, so the line's start is found from the caret, also after
// a resize has moved the prompt row.
struct line_state {
    std::string bytes;
    std::size_t cursor = 0;
};

enum class edit { none, insert, enter, escape, backspace, del, kill, left, right, home, end, recall };

// Where the character before i starts, counted from the line's start as the
// bytes pair up there.
std::size_t char_before(const std::string& s, std::size_t i) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < i; at += char_size_at(s, at)) start = at;
    return start;
}

void move_caret(int position) { set_cursor(position % SCREEN_COLS, position / SCREEN_COLS); }

int caret_position() {
    const screen_model& s = console_screen();
    return s.caret_row * SCREEN_COLS + s.caret_col;
}

// A line that runs on into the row below takes that row whole, or what stood
// there (the status line) would show behind it. Its last column stays: text
// written there on the last row would move the whole screen up.
void clear_row_below(int row) {
    if (row >= screen_last_row()) return;
    set_cursor(0, row + 1);
    put_text(std::string(SCREEN_COLS - 1, ' '));
}

// Shows the line as it now is, where it showed as it was (shown_cursor and
// shown_size): its text, blanks over what it no longer holds, and the caret
// at its cursor. A control byte (only a recalled value can hold one) shows as
// '?', which moves nothing.
void show(const line_state& l, std::size_t shown_cursor, std::size_t shown_size) {
    const int start = caret_position() - static_cast<int>(shown_cursor);
    std::string text = l.bytes;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    if (shown_size > text.size()) text.append(shown_size - text.size(), ' ');
    if (start % SCREEN_COLS + static_cast<int>(text.size()) >= SCREEN_COLS) clear_row_below(start / SCREEN_COLS);
    move_caret(start);
    put_text(text);
    move_caret(start + static_cast<int>(l.cursor));
}

// The keys that edit the line, by their whole word: a keypad digit, which
// shares a cursor key's scan code, does nothing here, nor Ctrl-L, which the
// console takes to repaint the screen. The help lists the named ones, in
// this order.
const struct {
    std::uint16_t word;
    key_help help;
    edit what;
} key_edits[] = {
    {KEY_WORD_ENTER, {"Enter", msg::line_key_enter}, edit::enter},  // Ctrl-M, Ctrl-J, the keypad's Enter too
    {KEY_WORD_UP, {"Up", msg::line_key_recall}, edit::recall},
    {KEY_WORD_F3, {"F3", {}}, edit::recall},
    {KEY_WORD_LEFT, {"Left", msg::line_key_move}, edit::left},
    {KEY_WORD_RIGHT, {"Right", {}}, edit::right},
    {KEY_WORD_HOME, {"Home", {}}, edit::home},
    {KEY_WORD_END, {"End", {}}, edit::end},
    {KEY_WORD_DELETE, {"Delete", msg::line_key_delete}, edit::del},
    {KEY_WORD_BACKSPACE, {"Backspace", {}}, edit::backspace},
    {KEY_WORD_DEL, {nullptr, {}}, edit::backspace},
    {KEY_WORD_CTRL_U, {"Ctrl-U", msg::line_key_kill}, edit::kill},
    {KEY_WORD_ESC, {"Esc", msg::line_key_escape}, edit::escape},
    {KEY_WORD_CTRL_L, {nullptr, {}}, edit::none},
};

// What an input does: a key by its word, any other typed character goes in.
// Pasted text has no word: it is only text, its control characters never obeyed.
edit edit_of(const input_event& e) {
    for (const auto& k : key_edits) {
        if (k.word == e.word) return k.what;
    }
    return e.kind == input_event::type::character ? edit::insert : edit::none;
}

// Inserts the character at the cursor; false where it is refused.
bool insert(line_state& l, wchar_t ch) {
    char bytes[2];
    const int n = ch < 0x20 || ch == 0x7F ? 0 : wide_to_cp932(ch, bytes);
    if (n == 0 || l.bytes.size() + n > MAX_LINE) return false;
    l.bytes.insert(l.cursor, bytes, n);
    l.cursor += n;
    return true;
}

void apply(line_state& l, edit what, std::string_view recall) {
    switch (what) {
        case edit::backspace:
            if (l.cursor == 0) break;
            l.cursor = char_before(l.bytes, l.cursor);
            l.bytes.erase(l.cursor, char_size_at(l.bytes, l.cursor));
            break;
        case edit::del:
            if (l.cursor < l.bytes.size()) l.bytes.erase(l.cursor, char_size_at(l.bytes, l.cursor));
            break;
        case edit::kill:
        case edit::escape: l = {}; break;
        case edit::left: l.cursor = char_before(l.bytes, l.cursor); break;
        case edit::right:
            if (l.cursor < l.bytes.size()) l.cursor += char_size_at(l.bytes, l.cursor);
            break;
        case edit::home: l.cursor = 0; break;
        case edit::end: l.cursor = l.bytes.size(); break;
        case edit::recall:
            l.bytes = recall.substr(0, MAX_LINE);
            l.cursor = l.bytes.size();
            break;
        case edit::none:
        case edit::insert:
        case edit::enter: break;
    }
}

}  // namespace

std::vector<key_help> line_key_help() {
    std::vector<key_help> keys;
    for (const auto& k : key_edits) {
        if (k.help.name != nullptr) keys.push_back(k.help);
    }
    return keys;
}

bool read_line(char (&buffer)[LINE_BUFFER_SIZE], std::string_view recall, std::string_view initial) {
    // However it ends, the caret is left after the whole line, where whoever
    // blanks the prompt row looks for the line's end.
    line_state l;
    const auto caret_to_end = [&l] { move_caret(caret_position() + static_cast<int>(l.bytes.size() - l.cursor)); };
    if (!initial.empty()) {
        apply(l, edit::recall, initial);
        show(l, 0, 0);
    }
    bool rang_for_paste = false;  // one bell for what a paste brings that is refused
    for (;;) {
        const input_event e = next_key();
        if (!e.pasted) rang_for_paste = false;
        const edit what = edit_of(e);
        if (e.kind == input_event::type::end_of_input || (what == edit::escape && l.bytes.empty())) {
            caret_to_end();
            buffer[0] = '\0';
            return false;
        }
        if (e.kind == input_event::type::resize) continue;
        if (what == edit::enter) break;
        if (what == edit::none) continue;
        const line_state before = l;
        if (what == edit::insert && !insert(l, e.ch)) {
            if (!rang_for_paste) console_bell();
            rang_for_paste = e.pasted;
            continue;
        }
        apply(l, what, recall);
        show(l, before.cursor, before.bytes.size());
    }
    caret_to_end();
    l.bytes.copy(buffer, l.bytes.size());
    buffer[l.bytes.size()] = '\0';
    return true;
}
