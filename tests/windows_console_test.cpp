// The Windows backend against a console of the test's own: the cells both
// kinds of console make of a row, and the input it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "console/windows/windows_backend.h"
#include "console/windows/windows_console_calls.h"
#include "console/windows/windows_input_batch.h"
#include "data/fields.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/table_screen.h"
#include "text/cp932.h"
#include "text/windows/wide_text.h"
#include "work_dir.h"

namespace {

const HANDLE INPUT = reinterpret_cast<HANDLE>(1), SCREEN = reinterpret_cast<HANDLE>(2);
constexpr int COLS = 100, ROWS = 25;

// A console: cells of characters and attributes, a cursor, records to read.
// A Windows console gives a CJK character two cells (both holding it, as
// ReadConsoleOutput reports them); wine's gives every character one.
struct fake_console {
    bool wide_is_two_cells = true;
    std::vector<std::wstring> chars = std::vector<std::wstring>(ROWS, std::wstring(COLS, L' '));
    std::vector<std::string> attrs = std::vector<std::string>(ROWS, std::string(COLS, '.'));
    COORD cursor{0, 0};
    WORD attr = 0;
    std::wstring written;  // everything written, in order
    std::deque<INPUT_RECORD> records;
    DWORD input_mode = 0, screen_mode = 0;
    bool vt_input_refused = false;
    // The window; the buffer, which reports each setting of its size as a
    // change, as wine's console does; how often it was blanked whole.
    COORD window{COLS, ROWS}, buffer{COLS, ROWS};
    int blanks = 0, size_reports = 0;
    // Input ends once the records are read, as with a closed console.
    bool ends_when_read = false;
    // The records one read gives at most: 2 for a typist's key pressed and released.
    DWORD records_per_read = ~DWORD{0};
    // The handle that is this console, and the code page it reads text in (0: no console).
    HANDLE console_handle = nullptr;
    UINT code_page = 0;
    // The cells shown when input ended.
    std::vector<std::wstring> chars_at_end;
    // Records typed later: each batch arrives when the program reads or waits
    // with nothing left to read, as keys pressed after it showed what it asks.
    std::deque<std::vector<INPUT_RECORD>> later;
    bool arrived() {
        if (!records.empty() || later.empty()) return false;
        records.insert(records.end(), later.front().begin(), later.front().end());
        later.pop_front();
        return true;
    }
};
fake_console* console = nullptr;

bool two_cells(wchar_t c) { return c >= 0x3000 && !(c >= 0xFF61 && c <= 0xFF9F); }

INPUT_RECORD buffer_size_event(COORD size) {
    INPUT_RECORD r{};
    r.EventType = WINDOW_BUFFER_SIZE_EVENT;
    r.Event.WindowBufferSizeEvent.dwSize = size;
    return r;
}

const windows_console_calls fake_calls = {
    [](HANDLE, CONSOLE_SCREEN_BUFFER_INFO* info) {
        *info = {};
        info->dwSize = console->buffer;
        info->srWindow = {0, 0, static_cast<SHORT>(console->window.X - 1), static_cast<SHORT>(console->window.Y - 1)};
        return TRUE;
    },
    [](HANDLE, const SMALL_RECT*) { return TRUE; },
    [](HANDLE, COORD size) {
        console->buffer = size;
        // A limit, so that a backend that answers each report by setting the size again fails rather than hangs.
        if (++console->size_reports <= 100) console->records.push_back(buffer_size_event(size));
        return TRUE;
    },
    [](HANDLE, WORD, DWORD) {
        ++console->blanks;
        for (std::wstring& row : console->chars) row.assign(COLS, L' ');
        return TRUE;
    },
    [](HANDLE, COORD at) {
        console->cursor = at;
        return TRUE;
    },
    [](HANDLE, WORD attr) {
        console->attr = attr;
        return TRUE;
    },
    [](HANDLE, const wchar_t* text, DWORD size, DWORD* written) {
        console->written.append(text, size);
        for (DWORD i = 0; i < size; ++i) {
            const int cells = console->wide_is_two_cells && two_cells(text[i]) ? 2 : 1;
            for (int n = 0; n < cells && console->cursor.X < COLS; ++n, ++console->cursor.X) {
                console->chars[console->cursor.Y][console->cursor.X] = text[i];
                console->attrs[console->cursor.Y][console->cursor.X] = static_cast<char>('0' + console->attr);
            }
        }
        *written = size;
        return TRUE;
    },
    [](HANDLE, const CONSOLE_CURSOR_INFO*) { return TRUE; },
    [](HANDLE handle, DWORD mode) {
        if (handle == INPUT && (mode & ENABLE_VIRTUAL_TERMINAL_INPUT) && console->vt_input_refused) return FALSE;
        (handle == INPUT ? console->input_mode : console->screen_mode) = mode;
        return TRUE;
    },
    [](HANDLE, INPUT_RECORD* out, DWORD size, DWORD* read) {
        *read = 0;
        console->arrived();
        if (console->records.empty() && console->ends_when_read) {
            console->chars_at_end = console->chars;
            return FALSE;
        }
        for (; *read < std::min(size, console->records_per_read) && !console->records.empty(); ++*read) {
            out[*read] = console->records.front();
            console->records.pop_front();
        }
        return TRUE;
    },
    [](HANDLE, INPUT_RECORD* out, DWORD size, DWORD* read) {
        *read = size > 0 && !console->records.empty() ? 1 : 0;
        if (*read == 1) out[0] = console->records.front();
        // an ended console fails every read
        return *read == 1 || !console->ends_when_read || !console->later.empty() ? TRUE : FALSE;
    },
    [](HANDLE, DWORD) { return console->arrived() || !console->records.empty(); },
    // Every key typed meanwhile comes, and waits to be read with the others.
    [](DWORD) {
        while (!console->later.empty()) {
            console->records.insert(console->records.end(), console->later.front().begin(),
                                    console->later.front().end());
            console->later.pop_front();
        }
    },
    [](HANDLE handle, DWORD*) { return handle == console->console_handle ? TRUE : FALSE; },
    [] { return console->code_page; },
};

INPUT_RECORD key(wchar_t ch, WORD vk = 0, BOOL down = TRUE) {
    INPUT_RECORD r{};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = vk;
    r.Event.KeyEvent.uChar.UnicodeChar = ch;
    return r;
}

// Each character as a key pressed and released, as a console gives typed or pasted text.
std::vector<INPUT_RECORD> typed(std::wstring_view text, WORD vk = 0) {
    std::vector<INPUT_RECORD> records;
    for (const wchar_t c : text) {
        records.push_back(key(c, vk));
        records.push_back(key(c, vk, FALSE));
    }
    return records;
}

class windows_console : public testing::Test {
protected:
    void SetUp() override {
        saved = windows_console_ops;
        windows_console_ops = fake_calls;
        console = &fake;
    }
    void TearDown() override {
        windows_console_ops = saved;
        console = nullptr;
    }
    void queue(const std::vector<INPUT_RECORD>& records) {
        fake.records.insert(fake.records.end(), records.begin(), records.end());
    }
    void queue(std::wstring_view text) { queue(typed(text)); }

    fake_console fake;
    windows_console_calls saved{};
};

// A row with kanji, half-width kana and symbols that code page 932 holds in
// two bytes but a console draws one cell wide, another attribute on the last of them.
TEST_F(windows_console, both_consoles_get_a_row_in_its_columns) {
    screen_model m;
    model_reset(m, ROWS);
    m.caret_row = 3;
    model_write(m, cp932("a奥羽ｱｲ│α○>x"));
    for (int col = 0; col < SCREEN_COLS; ++col) m.row(3)[col].attr = col == 11 || col == 12 ? 0x07 : BLANK_ATTR;
    m.caret_col = 12;
    struct branch {
        bool wide_is_two_cells;
        std::wstring chars;
        std::string attrs;
        SHORT caret;
    };
    const branch branches[] = {
        // Windows: each byte column is a cell; a symbol drawn one cell wide is followed by a blank.
        {true, L"a奥奥羽羽ｱｲ│ α ○ >x", "3333333333377333333333", 12},
        // wine: a wide character is one cell, which the terminal shows in two columns.
        {false, L"a奥羽ｱｲ│ α ○ >x", "3333333337733333333333", 10},
    };
    for (const branch& b : branches) {
        SCOPED_TRACE(b.wide_is_two_cells ? "two cells" : "one cell");
        fake = {};
        fake.wide_is_two_cells = b.wide_is_two_cells;
        m.dirty_rows.assign(ROWS, true);
        windows_backend backend(INPUT, SCREEN, COLS, ROWS, !b.wide_is_two_cells);
        backend.present(m);
        EXPECT_EQ(fake.chars[3].substr(0, b.chars.size()), b.chars);
        EXPECT_EQ(fake.chars[3].substr(b.chars.size(), SCREEN_COLS - 14), std::wstring(SCREEN_COLS - 14, L' '));
        EXPECT_EQ(fake.attrs[3].substr(0, b.attrs.size()), b.attrs);
        EXPECT_EQ(fake.cursor.Y, 3);
        EXPECT_EQ(fake.cursor.X, b.caret);
    }
}

struct batch_case {
    const char* what;
    std::vector<INPUT_RECORD> records;
    std::wstring inputs;  // the characters that come, a pasted one as itself after '~'
};

std::wstring shown(const std::vector<input_event>& inputs) {
    std::wstring text;
    for (const input_event& e : inputs) {
        if (e.kind != input_event::type::character) {
            text += L'#';
            continue;
        }
        if (e.pasted) text += e.word == 0 ? L'~' : L'!';  // a pasted character is no keystroke
        text += e.ch;
    }
    return text;
}

template <class... Parts>
std::vector<INPUT_RECORD> joined(const Parts&... parts) {
    std::vector<INPUT_RECORD> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

TEST(WindowsInputBatch, OnlyAReadThatCanBeNoTypingIsAPaste) {
    const batch_case cases[] = {
        {"a pasted line and more", typed(L"12\r34"), L"~1~2"},
        {"a pasted line with LF", typed(L"奥羽\nx"), L"~奥~羽"},
        {"fast typing without a line break", typed(L"abc"), L"abc"},
        {"a pasted 1 and its line break", typed(L"1\r"), L"~1"},
        {"one key", typed(L"1"), L"1"},
        {"Enter", typed(L"\r", VK_RETURN), L"\r"},
        {"Esc and Enter at once", typed(L"\x1b\ry"), L"~\x1b"},
        {"an Esc among pasted text",
         typed(L"ab\x1b"
               L"cd"),
         L"~a~b~\x1b~c~d"},
        {"an Esc as wine reports it, in a pasted line",
         joined(typed(L"12"), typed(std::wstring_view(L"\0", 1), VK_ESCAPE), typed(L"3\r")), L"~1~2~\x1b~3"},
        {"Esc typed, then a key",
         typed(L"\x1b"
               L"1"),
         L"\x1b"
         L"1"},
        {"Esc alone", typed(L"\x1b"), L"\x1b"},
        {"an input method's text and Enter", joined(typed(L"奥羽", VK_PROCESSKEY), typed(L"\r", VK_RETURN)), L"奥羽\r"},
        {"an input method's text in a paste stays typed", joined(typed(L"奥", VK_PROCESSKEY), typed(L"ab\rc")),
         L"奥~a~b"},
        {"a key among pasted text stays a key", joined(typed(L"ab"), std::vector{key(0, VK_UP)}, typed(L"\rc")),
         L"~a~b#"},
        {"a held key repeated",
         {[] {
             INPUT_RECORD r = key(L'x');
             r.Event.KeyEvent.wRepeatCount = 3;
             return r;
         }()},
         L"xxx"},
    };
    for (const batch_case& c : cases) {
        SCOPED_TRACE(c.what);
        paste_state paste = paste_state::none;
        alt_code alt;
        DWORD buttons = 0;
        EXPECT_EQ(shown(batch_inputs(c.records.data(), c.records.size(), paste, alt, buttons)), c.inputs);
    }
}

TEST(WindowsInputBatch, APasteGoesOnIntoTheNextRead) {
    const std::vector<INPUT_RECORD> first = typed(L"abc"), rest = typed(L"de\rfg");
    paste_state paste = paste_state::first_line;
    alt_code alt;
    DWORD buttons = 0;
    EXPECT_EQ(shown(batch_inputs(first.data(), first.size(), paste, alt, buttons)), L"~a~b~c");
    EXPECT_EQ(paste, paste_state::first_line);
    EXPECT_EQ(shown(batch_inputs(rest.data(), rest.size(), paste, alt, buttons)), L"~d~e");
    EXPECT_EQ(paste, paste_state::rest);
    EXPECT_EQ(shown(batch_inputs(first.data(), first.size(), paste, alt, buttons)), L"");
}

INPUT_RECORD mouse(DWORD buttons, DWORD flags = 0, SHORT col = 24, SHORT row = 4) {
    INPUT_RECORD r{};
    r.EventType = MOUSE_EVENT;
    r.Event.MouseEvent.dwMousePosition = {col, row};
    r.Event.MouseEvent.dwButtonState = buttons;
    r.Event.MouseEvent.dwEventFlags = flags;
    return r;
}
constexpr DWORD LEFT = FROM_LEFT_1ST_BUTTON_PRESSED;
INPUT_RECORD wheel(SHORT step, DWORD flags = MOUSE_WHEELED) {
    return mouse(static_cast<DWORD>(static_cast<WORD>(step)) << 16, flags);
}

// The pointer's records as the console sends them: each button's press and
// release once, a double click's second press as a record of its own, a move
// (with a button held too) as nothing, the wheel up and down but not sideways.
TEST(WindowsInputBatch, MouseRecordsAsThePointer) {
    const struct {
        const char* what;
        std::vector<INPUT_RECORD> records;
        const char* inputs;
    } cases[] = {
        {"a click", {mouse(LEFT), mouse(0)}, "press 0 24,4 release 0 24,4 "},
        {"a double click",
         {mouse(LEFT), mouse(0), mouse(LEFT, DOUBLE_CLICK), mouse(0)},
         "press 0 24,4 release 0 24,4 press 0 24,4 release 0 24,4 "},
        {"a move, with a button held", {mouse(0, MOUSE_MOVED), mouse(LEFT), mouse(LEFT, MOUSE_MOVED)}, "press 0 24,4 "},
        {"the other buttons",
         {mouse(RIGHTMOST_BUTTON_PRESSED), mouse(FROM_LEFT_2ND_BUTTON_PRESSED | RIGHTMOST_BUTTON_PRESSED)},
         "press 2 24,4 press 1 24,4 "},
        {"the wheel", {wheel(120), wheel(-120), wheel(120, MOUSE_HWHEELED)}, "wheel-up 0 24,4 wheel-down 0 24,4 "},
        {"a click among typed keys is no paste", joined(typed(L"1"), std::vector{mouse(LEFT)}, typed(L"2")),
         "1 press 0 24,4 2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paste_state paste = paste_state::none;
        alt_code alt;
        DWORD buttons = 0;
        std::string text;
        for (const input_event& e : batch_inputs(c.records.data(), c.records.size(), paste, alt, buttons)) {
            const char* actions[] = {"press", "release", "wheel-up", "wheel-down"};
            const pointer_report& p = e.pointer;
            if (e.kind == input_event::type::pointer) {
                text += std::string(actions[static_cast<int>(p.action)]) + " " + std::to_string(p.button) + " " +
                        std::to_string(p.col) + "," + std::to_string(p.row) + " ";
            } else {
                text += std::string(1, static_cast<char>(e.ch)) + (e.pasted ? "(pasted) " : " ");
            }
        }
        EXPECT_EQ(text, c.inputs);
    }
}

// Quick Edit goes off while the table takes the pointer, and stays as the user
// set it where the pointer is left to the console.
TEST(WindowsInputMode, QuickEditOffOnlyWhileThePointerIsTaken) {
    constexpr DWORD user = ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_LINE_INPUT |
                           ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    const DWORD with = windows_backend::table_input_mode(user, true),
                without = windows_backend::table_input_mode(user, false);
    EXPECT_EQ(with, ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT |
                        ENABLE_PROCESSED_INPUT);
    EXPECT_EQ(without, ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT |
                           ENABLE_PROCESSED_INPUT);
}

// The next count inputs, each of which must be pasted text, as text.
std::wstring pasted_text(windows_backend& backend, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const input_event e = backend.next_input();
        EXPECT_TRUE(e.pasted) << "input " << i;
        text += e.ch;
    }
    return text;
}

// Through the backend: one read is one batch, and the next starts afresh.
TEST_F(windows_console, a_paste_is_one_read) {
    windows_backend backend(INPUT, SCREEN, COLS, ROWS, false);
    queue(L"ab\rcd");
    EXPECT_TRUE(backend.input_waiting());
    EXPECT_EQ(pasted_text(backend, 2), L"ab");
    EXPECT_FALSE(backend.input_waiting());
    queue(L"\r");
    const input_event enter = backend.next_input();
    EXPECT_EQ(enter.ch, L'\r');
    EXPECT_FALSE(enter.pasted);
}

// The console is asked, and its keys read as a terminal's sequences only
// where it says that bracketed paste is on.
TEST_F(windows_console, virtual_terminal_input_only_where_the_console_says_paste_is_marked) {
    constexpr DWORD KEYS = ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT, SCREEN_MODE = ENABLE_PROCESSED_OUTPUT;
    struct probe_case {
        const char* what;
        bool vt_input_refused;
        std::wstring answer;
        bool vt;
    };
    const probe_case cases[] = {
        {"bracketed paste set", false, L"\x1b[?2004;1$y\x1b[?61;6;7;22;23;24;28;32;42c", true},
        {"bracketed paste permanently set", false, L"\x1b[?2004;3$y\x1b[?1;0c", true},
        {"the mode not known", false, L"\x1b[?2004;0$y\x1b[?61c", false},
        {"no answer to the mode, only to DA1", false, L"\x1b[?1;0c", false},
        {"no answer at all", false, L"", false},
        {"no virtual-terminal input", true, L"", false},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.what);
        fake = {};
        fake.vt_input_refused = c.vt_input_refused;
        queue(c.answer);
        windows_backend backend(INPUT, SCREEN, COLS, ROWS, false);
        EXPECT_EQ(backend.use_vt_input(KEYS, SCREEN_MODE), c.vt);
        if (!c.vt_input_refused) {
            EXPECT_EQ(fake.written.substr(0, 8), L"\x1b[?2004h");
        }
        EXPECT_EQ(fake.input_mode, c.vt ? KEYS | ENABLE_VIRTUAL_TERMINAL_INPUT : c.vt_input_refused ? 0 : KEYS);
        if (!c.vt && !c.vt_input_refused) {
            EXPECT_EQ(fake.screen_mode, SCREEN_MODE);
            EXPECT_TRUE(fake.written.ends_with(L"\x1b[?2004l"));
        }
        if (!c.vt) continue;
        // Keys as sequences, a paste between its markers: typed up to its line break.
        queue(L"\x1b[A\x1b[200~5奥\r6\x1b[201~x");
        EXPECT_EQ(backend.next_input().word, KEY_WORD_UP);
        EXPECT_EQ(pasted_text(backend, 2), L"5奥");
        const input_event x = backend.next_input();
        EXPECT_EQ(x.ch, L'x');
        EXPECT_FALSE(x.pasted);
    }
}

// l on the table, through the console: the rida.ini beside the program read
// over the built-in scenario, once the question that unsaved changes bring is
// answered 1; 2 keeps the table, and a file too short leaves it and says why.
TEST_F(windows_console, l_loads_the_data_file_over_the_table) {
    const work_dir dir{"zerariri-console-load"};
    set_default_tables();
    province_table[0].gold = 99;
    const std::string mod = tables_image();
    const std::vector<INPUT_RECORD> gold_500 =
        joined(std::vector{key(0, VK_RIGHT), key(0, VK_RIGHT, FALSE)}, typed(L" 500"), typed(L"\r", VK_RETURN));
    const std::wstring beside_file = L"内蔵データ(rida.ini未読込) ";
    const struct {
        const char* what;
        std::string file;
        std::vector<INPUT_RECORD> keys;
        std::wstring gold, status, message;
        std::wstring answer = L"";  // typed once the question shows
    } cases[] = {
        {"no changes", mod, typed(L"l"), L"  99", L"rida.ini 変更無", L""},
        {"changes dropped", mod, joined(gold_500, typed(L"l")), L"> 99", L"rida.ini 変更無", L"", L"1"},
        {"changes kept", mod, joined(gold_500, typed(L"l")), L">500", beside_file + L"未保存", L"", L"2"},
        {"a file too short", mod.substr(0, 100), typed(L"l"), L"  42", beside_file + L"変更無",
         L"ファイルを読めません。 rida.ini: 100 bytes, fewer than 1856"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_default_tables();
        write_bytes("rida.ini", c.file);
        fake = {};
        fake.wide_is_two_cells = false;  // one cell for each character, as the text is compared
        fake.records_per_read = 2;
        fake.ends_when_read = true;
        queue(c.keys);
        if (!c.answer.empty()) fake.later.push_back(typed(c.answer));
        windows_backend backend(INPUT, SCREEN, COLS, ROWS, true);
        console_open(backend);
        editor_state editor;
        run_table_screen(editor);
        console_close();
        const std::vector<std::wstring>& shown = fake.chars_at_end;
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(ROWS));
        EXPECT_NE(shown[2].find(L"奥羽|" + c.gold + L"|"), std::wstring::npos) << shown[2];
        EXPECT_EQ(shown[24].substr(0, c.status.size()), c.status) << shown[24];
        const std::wstring message = shown[23].substr(0, shown[23].find_last_not_of(L' ') + 1);
        EXPECT_EQ(message, c.message);
    }
    set_default_tables();
}

// What waits when a question comes is dropped, read or not; a paste it began
// still holds the text after it, in both ways of reading keys.
TEST_F(windows_console, a_discard_drops_what_waits_and_a_paste_it_began_stays_text) {
    for (const bool vt : {false, true}) {
        SCOPED_TRACE(vt ? "virtual-terminal input" : "key events");
        fake = {};
        windows_backend backend(INPUT, SCREEN, COLS, ROWS, false);
        if (vt) {
            queue(L"\x1b[?2004;1$y\x1b[?1;0c");
            ASSERT_TRUE(backend.use_vt_input(ENABLE_WINDOW_INPUT, ENABLE_PROCESSED_OUTPUT));
        }
        queue(L"s1");
        EXPECT_EQ(backend.next_input().ch, L's');
        queue(vt ? L"2\x1b[200~ab" : L"2");  // not read yet
        backend.discard_input();
        EXPECT_FALSE(backend.input_waiting());
        queue(vt ? L"1\x1b[201~2" : L"2");
        input_event e = backend.next_input();
        if (vt) {
            EXPECT_TRUE(e.pasted) << "the paste's rest came as keys";
            EXPECT_EQ(e.ch, L'1');
            e = backend.next_input();
        }
        EXPECT_EQ(e.ch, L'2');
        EXPECT_FALSE(e.pasted);
    }
}

INPUT_RECORD with_state(INPUT_RECORD r, DWORD mods) {
    r.Event.KeyEvent.dwControlKeyState = mods;
    return r;
}

// A key pressed and released, as the keyboard gives it.
std::vector<INPUT_RECORD> pressed(WORD vk, wchar_t ch = 0, DWORD mods = 0) {
    return {with_state(key(ch, vk), mods), with_state(key(ch, vk, FALSE), mods)};
}

// Keys as a terminal's sequences, split between reads as a console may hand
// them over: each comes whole, even where the editor was busy when the rest came.
TEST_F(windows_console, a_sequence_split_between_reads_is_one_key) {
    constexpr DWORD KEYS = ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT, SCREEN_MODE = ENABLE_PROCESSED_OUTPUT;
    const struct {
        const char* what;
        std::wstring first, rest;  // in one read each
        std::uint16_t word;
    } cases[] = {
        {"keypad 3", L"\x1bO", L"s", KEY_WORD_KEYPAD_3},
        {"keypad 8", L"\x1b", L"Ox", KEY_WORD_KEYPAD_8},
        {"keypad 3 without Num Lock", L"\x1b[6", L"~", KEY_WORD_PAGE_DOWN},
        {"Up", L"\x1b[", L"A", KEY_WORD_UP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake = {};
        queue(L"\x1b[?2004;1$y\x1b[?61c");
        windows_backend backend(INPUT, SCREEN, COLS, ROWS, false);
        ASSERT_TRUE(backend.use_vt_input(KEYS, SCREEN_MODE));
        fake.ends_when_read = true;
        for (const bool busy : {false, true}) {
            queue(L"x" + c.first);
            queue(c.rest);
            fake.records_per_read = static_cast<DWORD>(2 * (1 + c.first.size()));
            EXPECT_EQ(backend.next_input().ch, L'x');
            if (busy) Sleep(4 * DEFAULT_ESC_DELAY_MS);  // drawing, saving: the rest came meanwhile
            EXPECT_EQ(backend.next_input().word, c.word) << (busy ? "busy" : "waiting");
        }
        EXPECT_EQ(backend.next_input().kind, input_event::type::end_of_input);
    }
}

class windows_table_screen : public windows_console {
protected:
    // The table screen over the queued records, from the built-in scenario,
    // up to the end of input.
    void run() {
        set_default_tables();
        fake.ends_when_read = true;
        fake.records_per_read = 2;
        windows_backend backend(INPUT, SCREEN, COLS, ROWS, false);
        console_open(backend);
        editor_state editor;
        run_table_screen(editor);
        console_close();
    }
    // How often the whole table was drawn: each time its title row was.
    int draws() const {
        int n = 0;
        for (std::size_t at = fake.written.find(L"<<< vudaz"); at != std::wstring::npos;
             at = fake.written.find(L"<<< vudaz", at + 1)) {
            ++n;
        }
        return n;
    }
};

// The keypad moves on the table with Num Lock on or off, and types a value
// into the line with it on.
TEST_F(windows_table_screen, the_keypad_moves_on_the_table_and_types_a_value) {
    queue(pressed(VK_NUMPAD2, L'2', NUMLOCK_ON));  // down
    queue(pressed(VK_NUMPAD6, L'6', NUMLOCK_ON));  // right
    queue(pressed(VK_NUMPAD6, L'6', NUMLOCK_ON));
    queue(pressed(VK_LEFT));  // keypad 4, Num Lock off: back on gold
    queue(pressed(VK_SPACE, L' '));
    queue(pressed(VK_ADD, L'+', NUMLOCK_ON));
    queue(pressed(VK_NUMPAD4, L'4', NUMLOCK_ON));
    queue(pressed(VK_NUMPAD2, L'2', NUMLOCK_ON));
    queue(pressed(VK_RETURN, L'\r'));
    run();
    EXPECT_EQ(stored_number(1, 1), 42);
}

// Keys typed one by one while the save's message is held are keys: Right,
// Enter, 2 and Enter store 2 as gold, on a console that gives no sign of a
// paste and would hand over, in one read, whatever piled up.
TEST_F(windows_table_screen, keys_typed_while_a_message_shows_are_keys) {
    const work_dir dir{"zerariri-console-message"};
    queue(pressed('S', L's'));
    for (const auto& keys :
         {pressed(VK_RIGHT), pressed(VK_RETURN, L'\r'), pressed('2', L'2'), pressed(VK_RETURN, L'\r')})
        fake.later.push_back(keys);
    set_default_tables();
    fake.ends_when_read = true;
    windows_backend backend(INPUT, SCREEN, COLS, ROWS, false);
    console_open(backend);
    editor_state editor;
    run_table_screen(editor);
    console_close();
    EXPECT_EQ(stored_number(1, 0), 2);
    EXPECT_EQ(read_bytes("rida.ini").size(), IMAGE_SIZE) << "saved before the keys";
}

// A click on province 3's rice selects it; a double click there types a value.
TEST_F(windows_table_screen, a_click_selects_and_a_double_click_types) {
    queue({mouse(LEFT, 0, 24, 4), mouse(0, 0, 24, 4)});
    queue({mouse(LEFT, 0, 24, 4), mouse(0, 0, 24, 4), mouse(LEFT, DOUBLE_CLICK, 24, 4), mouse(0, 0, 24, 4)});
    queue(L"7\r");
    run();
    EXPECT_EQ(stored_number(2, 2), 7);
}

// Alt+S as wine gives it, the release of Alt carrying the s: no key of the
// table's, so no question; a code typed on the keypad with Alt held is typed.
TEST_F(windows_table_screen, alt_s_asks_nothing_and_an_alt_code_types) {
    const std::vector<INPUT_RECORD> alt_down = {with_state(key(0, VK_MENU), LEFT_ALT_PRESSED)};
    queue(alt_down);
    queue(pressed('S', L's', LEFT_ALT_PRESSED));
    queue({key(L's', VK_MENU, FALSE)});
    queue(pressed(VK_RIGHT));
    queue(pressed(VK_SPACE, L' '));
    queue(alt_down);
    queue(pressed(VK_NUMPAD5, 0, LEFT_ALT_PRESSED | NUMLOCK_ON));
    queue(pressed(VK_NUMPAD5, 0, LEFT_ALT_PRESSED | NUMLOCK_ON));
    queue({key(L'7', VK_MENU, FALSE)});
    queue(pressed(VK_RETURN, L'\r'));
    run();
    EXPECT_EQ(fake.written.find(utf8_to_wide("上書きしますか")), std::wstring::npos);
    EXPECT_EQ(stored_number(1, 0), 7);
}

// Ctrl-L draws the table once more; a report of the size the buffer already
// has draws nothing; a window made smaller draws the table once for its size.
TEST_F(windows_table_screen, ctrl_l_and_reports_of_the_size_draw_once_each) {
    const struct {
        const char* what;
        std::vector<INPUT_RECORD> records;
        COORD window;
        int draws;  // the first one included
    } cases[] = {
        {"Ctrl-L", pressed('L', 0x0C, LEFT_CTRL_PRESSED), {COLS, ROWS}, 2},
        {"the buffer's own size", {buffer_size_event({COLS, ROWS})}, {COLS, ROWS}, 1},
        {"a narrower window", {buffer_size_event({COLS, ROWS})}, {COLS - 10, ROWS}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake = {};
        queue(c.records);
        fake.window = c.window;
        run();
        EXPECT_EQ(draws(), c.draws);
        EXPECT_EQ(fake.buffer.X, c.window.X);
        EXPECT_TRUE(fake.records.empty());
    }
}

// What a pipe or a file opened as a stream was given.
struct stream_end {
    std::FILE* stream = nullptr;
    HANDLE read_end = INVALID_HANDLE_VALUE;  // of a pipe; a file is read back from the stream
    explicit stream_end(bool pipe) {
        if (!pipe) {
            stream = std::tmpfile();
            return;
        }
        HANDLE write_end = INVALID_HANDLE_VALUE;
        if (!CreatePipe(&read_end, &write_end, nullptr, 1 << 16)) return;
        stream = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(write_end), 0), "wb");
    }
    std::string given() {
        std::string bytes;
        char buffer[4096];
        if (read_end == INVALID_HANDLE_VALUE) {
            std::rewind(stream);
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) bytes.append(buffer, n);
            std::fclose(stream);
            return bytes;
        }
        std::fclose(stream);  // the write end: the read below ends
        for (DWORD n = 0; ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0;) bytes.append(buffer, n);
        CloseHandle(read_end);
        return bytes;
    }
};

// Text for a person reaches a pipe or a file in the code page the console
// reads it in, a console as Unicode; data stays UTF-8 wherever it goes.
TEST_F(windows_console, printed_text_is_in_the_consoles_code_page_and_data_in_utf8) {
    const std::string text = "国名: 奥羽 Ver.1.00\n";
    const struct {
        const char* what;
        UINT code_page;
        std::string text;  // what a pipe or a file gets
    } cases[] = {
        {"a Japanese console", 932, cp932(text)},
        {"a console in UTF-8", CP_UTF8, text},
        {"no console", 0, text},
    };
    for (const auto& c : cases) {
        for (const bool pipe : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (pipe ? ", to a pipe" : ", to a file"));
            fake = {};
            fake.code_page = c.code_page;
            stream_end person(pipe), data(pipe);
            ASSERT_NE(person.stream, nullptr);
            ASSERT_NE(data.stream, nullptr);
            EXPECT_TRUE(print_text(person.stream, text));
            EXPECT_TRUE(print_data(data.stream, text));
            EXPECT_TRUE(person.given() == c.text) << person.given();
            EXPECT_TRUE(data.given() == text);
            EXPECT_EQ(fake.written, L"");
        }
    }
    // The console itself is given the characters, for either kind.
    stream_end console_stream(true);
    fake = {};
    fake.code_page = 932;
    fake.console_handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(console_stream.stream)));
    EXPECT_TRUE(print_text(console_stream.stream, text));
    EXPECT_TRUE(print_data(console_stream.stream, text));
    EXPECT_EQ(fake.written, L"国名: 奥羽 Ver.1.00\n国名: 奥羽 Ver.1.00\n");
    EXPECT_EQ(console_stream.given(), "");
}

}  // namespace
