#include "console/curses_backend.h"

#include <curses.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "console/console.h"
#include "console/first_update.h"
#include "console/render_row.h"
#include "console/terminal_restore.h"
#include "console/terminal_probe.h"

namespace {

// A lone Esc is acted on after this many milliseconds, unless the user set ESCDELAY.
constexpr int ESC_DELAY_MS = 25;

// Key codes of our own for the keypad digits in application keypad mode.
constexpr int KEYPAD_CODE_BASE = KEY_MAX + 1;

struct curses_key {
    int code;
    special_key key;
};

constexpr curses_key curses_keys[] = {
    {KEY_UP, special_key::up},
    {KEY_DOWN, special_key::down},
    {KEY_LEFT, special_key::left},
    {KEY_RIGHT, special_key::right},
    {KEY_HOME, special_key::home},
    {KEY_END, special_key::end},
    {KEY_PPAGE, special_key::page_up},
    {KEY_NPAGE, special_key::page_down},
    {KEY_IC, special_key::insert},
    {KEY_DC, special_key::del},
    {KEY_BACKSPACE, special_key::backspace},
    {KEY_ENTER, special_key::enter},
    {KEY_F(1), special_key::f1},
    {KEY_F(2), special_key::f2},
    {KEY_F(3), special_key::f3},
    {KEY_F(4), special_key::f4},
    {KEY_F(5), special_key::f5},
    {KEY_F(6), special_key::f6},
    {KEY_F(7), special_key::f7},
    {KEY_F(8), special_key::f8},
    {KEY_F(9), special_key::f9},
    {KEY_F(10), special_key::f10},
    {KEY_F(11), special_key::f11},
    {KEY_F(12), special_key::f12},
    {KEY_A1, special_key::keypad_7},
    {KEY_A3, special_key::keypad_9},
    {KEY_B2, special_key::keypad_5},
    {KEY_C1, special_key::keypad_1},
    {KEY_C3, special_key::keypad_3},
};

// Application keypad mode sends the digits as ESC O p .. ESC O y; without a
// definition of their own they would read as a lone Esc followed by letters.
void define_keypad_digits() {
    for (int d = 0; d <= 9; ++d) {
        const char sequence[] = {'\033', 'O', static_cast<char>('p' + d), '\0'};
        define_key(sequence, KEYPAD_CODE_BASE + d);
    }
}

special_key special_for(int code) {
    if (code >= KEYPAD_CODE_BASE && code <= KEYPAD_CODE_BASE + 9) {
        return static_cast<special_key>(static_cast<int>(special_key::keypad_0) + code - KEYPAD_CODE_BASE);
    }
    for (const curses_key& k : curses_keys) {
        if (k.code == code) return k.key;
    }
    return special_key::other;
}

// PC colours in attribute order against curses colour numbers.
constexpr short pc_colours[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The curses attributes of a PC attribute byte; colour pairs are made as first needed.
attr_t curses_attr(std::uint8_t pc, short& pair) {
    pair = 0;
    attr_t attrs = (pc & 0x08) ? A_BOLD : A_NORMAL;
    if (!has_colors()) return attrs;
    if ((pc & 0x77) == BLANK_ATTR) return attrs;  // pair 0, as start() made it
    const short fg = pc_colours[pc & 0x07], bg = pc_colours[(pc >> 4) & 0x07];
    pair = static_cast<short>(1 + (pc & 0x77) / 16 * 8 + (pc & 0x07));
    static bool made[1 + 64];
    if (pair < COLOR_PAIRS && !made[pair]) {
        init_pair(pair, fg, bg);
        made[pair] = true;
    }
    if (pair >= COLOR_PAIRS) pair = 0;
    return attrs;
}

int terminal_width(wchar_t wc) { return wcwidth(wc); }

}  // namespace

curses_backend* curses_backend::start(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "the table screen needs a terminal on standard input and output";
        return nullptr;
    }
    // Look at the terminal before anything is drawn on it.
    terminal_probe terminal;
    if (!probe_terminal(terminal)) {
        error = "cannot use this terminal (is TERM set to a known type?)";
        return nullptr;
    }
    if (!terminal.places_cursor || !terminal.clears) {
        error = "terminal type " + terminal.type + " cannot place the cursor or clear the screen";
        return nullptr;
    }
    if (terminal.cols < MIN_COLS || terminal.rows < MIN_ROWS) {
        error = "the terminal is " + std::to_string(terminal.cols) + "x" + std::to_string(terminal.rows) +
                "; the table screen needs at least " + std::to_string(MIN_COLS) + "x" + std::to_string(MIN_ROWS);
        return nullptr;
    }
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(ESC_DELAY_MS);
    install_terminal_restore();
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        error = "cannot use this terminal";
        return nullptr;
    }
    terminal_restore_ready();
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // From here curses sends its first output (keypad() sends at once).
    first_update_without_enacs([] {
        keypad(stdscr, TRUE);
        if (has_colors()) {
            start_color();
            // Nearly every cell has the attribute of blanked cells. As pair 0 it costs
            // nothing: curses goes back to pair 0 after every update, and would otherwise
            // switch the colours away and back on each one, some 35 bytes.
            assume_default_colors(pc_colours[BLANK_ATTR & 0x07], pc_colours[(BLANK_ATTR >> 4) & 0x07]);
        }
    });
    define_keypad_digits();
    static curses_backend backend;
    return &backend;
}

void curses_backend::stop() { restore_terminal(); }

int curses_backend::cols() { return COLS; }
int curses_backend::rows() { return LINES; }

void curses_backend::present(screen_model& m) {
    const int rows = std::min(m.rows, LINES);
    for (int r = 0; r < rows; ++r) {
        if (!m.dirty_rows[r]) continue;
        for (const glyph& g : render_row(m, r, terminal_width)) {
            // A display narrower than the model cuts the row at a whole character.
            if (g.col + g.width > COLS) {
                mvwhline(stdscr, r, g.col, ' ', COLS - g.col);
                break;
            }
            short pair = 0;
            const attr_t attrs = curses_attr(g.attr, pair);
            const wchar_t text[] = {g.wc, L'\0'};
            cchar_t cc;
            setcchar(&cc, text, attrs, pair, nullptr);
            mvwadd_wch(stdscr, r, g.col, &cc);
        }
        m.dirty_rows[r] = false;
    }
    if (m.cursor_visible != cursor_shown_) {
        curs_set(m.cursor_visible ? 1 : 0);
        cursor_shown_ = m.cursor_visible;
    }
    // A hidden cursor need not be put anywhere, which saves bytes on every update.
    leaveok(stdscr, m.cursor_visible ? FALSE : TRUE);
    if (m.cursor_visible) wmove(stdscr, m.cursor_row, m.cursor_col);
    wrefresh(stdscr);
}

bool curses_backend::input_waiting() {
    wtimeout(stdscr, 0);
    wint_t wc = 0;
    const int got = wget_wch(stdscr, &wc);
    wtimeout(stdscr, -1);
    if (got == OK) unget_wch(static_cast<wchar_t>(wc));
    if (got == KEY_CODE_YES) ungetch(static_cast<int>(wc));
    return got != ERR;
}

input_event curses_backend::next_input() {
    for (;;) {
        wint_t wc = 0;
        errno = 0;
        const int got = wget_wch(stdscr, &wc);
        if (got == OK) return input_event::character(static_cast<wchar_t>(wc));
        if (got == KEY_CODE_YES) {
            if (wc == KEY_RESIZE) {
                clearok(curscr, TRUE);  // what the terminal shows now is anyone's guess
                return input_event::resized();
            }
            return input_event::of_key(special_for(static_cast<int>(wc)));
        }
        if (errno != EINTR) return input_event::end();
    }
}

void curses_backend::sleep_until(const timespec& deadline) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void curses_backend::bell() { beep(); }
