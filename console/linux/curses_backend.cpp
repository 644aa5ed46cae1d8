#include "console/linux/curses_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/linux/first_update.h"
#include "console/linux/terminal_probe.h"
#include "console/linux/terminal_restore.h"
#include "console/render_row.h"
#include "console/terminal.h"
#include "text/terminal_locale.h"

namespace {

int resize_pipe[2] = {-1, -1};  // the resize signal's handler writes a byte to it

void note_resize(int) {
    const int saved_errno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(resize_pipe[1], &byte, 1);
    errno = saved_errno;
}

// A resize wakes the wait for input through a pipe. With this handler in place
// before curses starts, curses keeps none of its own.
void watch_resizes() {
    if (pipe2(resize_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
    struct sigaction action {};
    action.sa_handler = note_resize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
}

struct described_capability {
    const char* name;
    std::uint16_t word;
};

// The keys of the terminal's description that the decoder may not know in its form.
// clang-format off
constexpr described_capability key_capabilities[] = {
    {"kcuu1", KEY_WORD_UP},      {"kcud1", KEY_WORD_DOWN},      {"kcub1", KEY_WORD_LEFT},
    {"kcuf1", KEY_WORD_RIGHT},   {"khome", KEY_WORD_HOME},      {"kend", KEY_WORD_END},
    {"kpp", KEY_WORD_PAGE_UP},   {"knp", KEY_WORD_PAGE_DOWN},   {"kich1", KEY_WORD_INSERT},
    {"kdch1", KEY_WORD_DELETE},  {"kent", KEY_WORD_ENTER},      {"kf1", KEY_WORD_F1},
    {"kf2", KEY_WORD_F2},        {"kf3", KEY_WORD_F3},          {"kf4", KEY_WORD_F4},
    {"kf5", KEY_WORD_F5},        {"kf6", KEY_WORD_F6},          {"kf7", KEY_WORD_F7},
    {"kf8", KEY_WORD_F8},        {"kf9", KEY_WORD_F9},          {"kf10", KEY_WORD_F10},
    {"kf11", KEY_WORD_F11},      {"kf12", KEY_WORD_F12},        {"ka1", KEY_WORD_KEYPAD_7},
    {"ka3", KEY_WORD_KEYPAD_9},  {"kb2", KEY_WORD_KEYPAD_5},    {"kc1", KEY_WORD_KEYPAD_1},
    {"kc3", KEY_WORD_KEYPAD_3},
};
// clang-format on

// ESCDELAY in milliseconds, as curses reads it.
int esc_delay() {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr) return DEFAULT_ESC_DELAY_MS;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && ms >= 0 && ms <= 60000 ? static_cast<int>(ms) : DEFAULT_ESC_DELAY_MS;
}

// Call once curses has loaded the terminal's description.
void start_reading_keys(key_decoder& decoder) {
    decoder.esc_delay_ms = esc_delay();
    for (const described_capability& c : key_capabilities) {
        const char* bytes = capability(c.name);
        if (bytes != nullptr && bytes[0] == '\033') {
            decoder.described.push_back({bytes, c.word});
        }
    }
}

std::int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

bool resize_waiting() {
    pollfd fd{resize_pipe[0], POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// curses clears the terminal and sends every cell at its next update. Where the
// terminal cannot clear in the blank cells' colours, curses writes blanks from
// where it believes the cursor stands, by relative motion; another program that
// wrote on the terminal has moved it. So curses is told that the cursor stands
// home, and it is sent there by absolute motion.
void repaint_display() {
    static const std::string home = home_sent();
    clearok(curscr, TRUE);
    mvcur(LINES - 1, COLS - 1, 0, 0);
    send_to_terminal(home);
}

// The display's new size, once it changed.
bool take_resize() {
    char bytes[64];
    bool resized = false;
    while (read(resize_pipe[0], bytes, sizeof bytes) > 0) resized = true;
    if (!resized) return false;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    repaint_display();  // what the terminal shows now is anyone's guess
    return true;
}

bool terminal_input_waiting() {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// Waits up to timeout_ms (-1: for as long as it takes) for input or a resize,
// and hands what the terminal sent to the decoder. Only the end of the file or
// a hang-up ends the input.
void wait_for_input(key_decoder& decoder, int timeout_ms) {
    pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {resize_pipe[0], POLLIN, 0}};
    if (poll(fds, 2, timeout_ms) <= 0 || fds[0].revents == 0) return;
    char bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) decoder_feed(decoder, {bytes, static_cast<std::size_t>(n)}, now_ms());
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) decoder_end(decoder);
}

// Flow control off, so that Ctrl-S and Ctrl-Q reach the editor as keys instead
// of stopping and starting the output, and the quit character off, so that
// Ctrl-\ is a key the table does not name rather than an end without the
// question before leaving (SIGQUIT sent by kill still writes the copy). Kept
// as curses' program mode, which it sets again after a suspend; endwin, and
// the restore on signals, give the terminal back the modes it had before.
void set_program_modes() {
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
    modes.c_iflag &= ~(IXON | IXOFF);
    const long disabled = fpathconf(STDIN_FILENO, _PC_VDISABLE);
    if (disabled >= 0) modes.c_cc[VQUIT] = static_cast<cc_t>(disabled);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    def_prog_mode();
}

// PC colours in attribute order against curses colour numbers.
// clang-format off
constexpr short pc_colours[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// clang-format on

// The curses attributes of a PC attribute byte; colour pairs are made as first needed.
// colours: has_colors(), asked once an update rather than for each cell.
attr_t curses_attr(std::uint8_t pc, bool colours, short& pair) {
    pair = 0;
    attr_t attrs = (pc & 0x08) ? A_BOLD : A_NORMAL;
    // Without colours, a background of its own shows as reverse video.
    if (!colours) return (pc & 0x70) != 0 ? attrs | A_REVERSE : attrs;
    // Pair 0, as start() made it: nearly every cell, so asked first.
    if ((pc & 0x77) == BLANK_ATTR) return attrs;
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

}  // namespace

curses_backend* curses_backend::start(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error = "the table screen needs a terminal on standard input and output";
        return nullptr;
    }
    install_terminal_restore();
    // curses reads the terminal's description (once: another read before it
    // cost as much again) and sends nothing until its first update, so the
    // terminal is looked at here, and one it cannot use is refused untouched.
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        error = "cannot use this terminal (is TERM set to a known type?)";
        return nullptr;
    }
    terminal_probe terminal;
    probe_terminal(terminal);
    if (!terminal.places_cursor || !terminal.clears) {
        error = "terminal type " + terminal.type + " cannot place the cursor or clear the screen";
    } else {
        error = display_too_small("terminal", terminal.cols, terminal.rows);
    }
    if (!error.empty()) {
        give_back_modes();
        delscreen(screen);
        return nullptr;
    }
    watch_resizes();
    terminal_restore_ready(pointer_wanted());
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The editor reads the keys itself, and an update cut short because a key
    // came would only be finished by the next: no looking for keys meanwhile.
    typeahead(-1);
    set_program_modes();
    // curses sends nothing until the first update, which the first frame is.
    static curses_backend backend;
    start_reading_keys(backend.decoder_);
    return &backend;
}

void curses_backend::stop() { restore_terminal(); }

int curses_backend::cols() { return COLS; }
int curses_backend::rows() { return LINES; }

namespace {

bool cursor_shown = false;
screen_model* first_frame = nullptr;

// The model's rows that changed, into curses' screen, and the cursor where it belongs.
void draw(screen_model& m) {
    const int rows = std::min(m.rows, LINES);
    // Rows written away from the caret's leave the terminal's cursor there, as
    // curses leaves it where it wrote last: from there the next update (a
    // marker move, just past which the table screen keeps its caret) would
    // cost a move across the screen. Such an update leaves the cursor at the
    // caret; one of the caret's row and those beside it (with the row below
    // them, which a touched row marks too) leaves it where it ended, as near as
    // the caret for the next.
    const bool colours = has_colors();
    bool far = false;
    for (int r = 0; r < rows; ++r) far = far || (m.dirty_rows[r] && (r < m.caret_row - 1 || r > m.caret_row + 2));
    for (int r = 0; r < rows; ++r) {
        if (!m.dirty_rows[r]) continue;
        // The glyphs follow each other from column 0, so the row goes to curses in
        // one call: cell by cell, curses spends more than the whole refresh.
        cchar_t line[SCREEN_COLS];
        int count = 0, cut = -1;
        // A cell in the attribute of the one before is a copy of it with its own
        // character: setcchar once for each run of an attribute, not for each cell.
        std::uint8_t last_attr = 0;
        for (const glyph& g : render_row(m, r, terminal_width)) {
            // A display narrower than the model cuts the row at a whole character.
            if (g.col + g.width > COLS) {
                cut = g.col;
                break;
            }
            if (count == 0 || g.attr != last_attr) {
                short pair = 0;
                const attr_t attrs = curses_attr(g.attr, colours, pair);
                const wchar_t text[] = {g.wc, L'\0'};
                setcchar(&line[count++], text, attrs, pair, nullptr);
                last_attr = g.attr;
            } else {
                line[count] = line[count - 1];
                line[count++].chars[0] = g.wc;
            }
        }
        mvwadd_wchnstr(stdscr, r, 0, line, count);
        if (cut >= 0) mvwhline(stdscr, r, cut, ' ', COLS - cut);
        m.dirty_rows[r] = false;
    }
    if (m.cursor_visible != cursor_shown) {
        curs_set(m.cursor_visible ? 1 : 0);
        cursor_shown = m.cursor_visible;
    }
    // A hidden cursor need not be put anywhere but where the next update starts.
    const bool park = m.cursor_visible || far;
    leaveok(stdscr, park ? FALSE : TRUE);
    if (park) wmove(stdscr, m.caret_row, m.caret_col);
}

// curses' first steps that send anything, and the first frame, as one update.
void set_up_and_draw_first_frame() {
    // Standard output is caught meanwhile, so these reach the terminal with
    // curses' own. The keypad in the mode the decoder reads; not through
    // keypad(), which would also build curses' own table of keys, and curses reads none.
    send_to_terminal(capability_sent("smkx"));
    send_to_terminal(modes_on());
    if (has_colors()) {
        start_color();
        // Nearly every cell has the attribute of blanked cells. As pair 0 it costs
        // nothing: curses goes back to pair 0 after every update, and would otherwise
        // switch the colours away and back on each one, some 35 bytes.
        assume_default_colors(pc_colours[BLANK_ATTR & 0x07], pc_colours[(BLANK_ATTR >> 4) & 0x07]);
    }
    curs_set(0);  // hidden until the screen shows it
    if (first_frame != nullptr) draw(*first_frame);
}

}  // namespace

void curses_backend::present(screen_model& m) {
    if (!terminal_is_taken()) {
        // The first frame goes out with curses' first output, in one write,
        // where the file that catches that output may hold it; else after it.
        first_frame = first_update_holds_a_frame() ? &m : nullptr;
        first_update_without_enacs(set_up_and_draw_first_frame);
        if (first_frame != nullptr) {
            first_frame = nullptr;
            return;
        }
    }
    draw(m);
    wrefresh(stdscr);
}

void curses_backend::repaint() { repaint_display(); }

bool curses_backend::input_waiting() {
    wait_for_input(decoder_, 0);
    return decoder_holds_input(decoder_) || decoder_.ended || resize_waiting();
}

input_event curses_backend::next_input() {
    for (;;) {
        if (take_resize()) return input_event::resized();
        const std::int64_t now = now_ms();
        if (const auto e = decoder_next(decoder_, now)) return *e;
        const std::int64_t due = decoder_deadline(decoder_);
        wait_for_input(decoder_, due < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(due - now, 0)));
    }
}

bool curses_backend::input_within(int ms) {
    const std::int64_t deadline = now_ms() + ms;
    for (;;) {
        if (input_waiting()) return true;
        const std::int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        wait_for_input(decoder_, static_cast<int>(left));
    }
}

void curses_backend::discard_input() {
    while (!decoder_.ended && terminal_input_waiting()) wait_for_input(decoder_, 0);
    decoder_discard(decoder_);
}

void curses_backend::sleep_until(const timespec& deadline) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {}
}

void curses_backend::bell() { beep(); }
