#include "console/key_decoder.h"

#include <algorithm>
#include <cwchar>

#include "text/utf8.h"

namespace {

constexpr char ESC = '\x1b';
constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";

// A unit at the start of the pending bytes; size 0 while it is unfinished.
struct unit {
    std::size_t size = 0;
    input_event event = input_event::of_key(0);
};

const unit unfinished{};
unit nothing(std::size_t size) { return {size, input_event::of_key(0)}; }
unit key(std::size_t size, std::uint16_t word) { return {size, input_event::of_key(word)}; }
unit character(std::size_t size, wchar_t c) { return {size, input_event::character(c)}; }

bool in(char c, int low, int high) {
    return static_cast<unsigned char>(c) >= low && static_cast<unsigned char>(c) <= high;
}
bool is_final(char c) { return in(c, 0x40, 0x7E); }
bool is_parameter(char c) { return in(c, 0x30, 0x3F); }
bool is_intermediate(char c) { return in(c, 0x20, 0x2F); }

struct final_key {
    char final;
    std::uint16_t word;
};

// CSI and SS3 keys by their final byte, as xterm and its followers send them.
// clang-format off
constexpr final_key csi_finals[] = {
    {'A', KEY_WORD_UP},   {'B', KEY_WORD_DOWN},     {'C', KEY_WORD_RIGHT},
    {'D', KEY_WORD_LEFT}, {'H', KEY_WORD_HOME},     {'F', KEY_WORD_END},
    {'E', KEY_WORD_KEYPAD_5}, {'G', KEY_WORD_KEYPAD_5},  // the keypad's middle key
    {'P', KEY_WORD_F1},   {'Q', KEY_WORD_F2},       {'S', KEY_WORD_F4},  // F3 in plain_csi_key
};
constexpr final_key ss3_finals[] = {
    {'A', KEY_WORD_UP},   {'B', KEY_WORD_DOWN},     {'C', KEY_WORD_RIGHT},
    {'D', KEY_WORD_LEFT}, {'H', KEY_WORD_HOME},     {'F', KEY_WORD_END},
    {'E', KEY_WORD_KEYPAD_5}, {'M', KEY_WORD_ENTER},
    {'P', KEY_WORD_F1},   {'Q', KEY_WORD_F2},       {'R', KEY_WORD_F3},
    {'S', KEY_WORD_F4},
    {'p', KEY_WORD_KEYPAD_0}, {'q', KEY_WORD_KEYPAD_1}, {'r', KEY_WORD_KEYPAD_2},
    {'s', KEY_WORD_KEYPAD_3}, {'t', KEY_WORD_KEYPAD_4}, {'u', KEY_WORD_KEYPAD_5},
    {'v', KEY_WORD_KEYPAD_6}, {'w', KEY_WORD_KEYPAD_7}, {'x', KEY_WORD_KEYPAD_8},
    {'y', KEY_WORD_KEYPAD_9},
};
// clang-format on
// Application keypad mode sends the keypad's other keys as SS3 too: they type their character.
constexpr std::string_view ss3_keypad_finals = "jklmnoX";
constexpr std::string_view ss3_keypad_chars = "*+,-./=";

// The keypad's middle key in the progressive encoding: CSI 57427 ~.
constexpr int KEYPAD_BEGIN = 57427;

// CSI number ~, the VT220 editing and function keys (rxvt's Home and End as
// 7 and 8); 0 for a number that is no key.
// clang-format off
constexpr std::uint16_t tilde_keys[] = {
    0,                  KEY_WORD_HOME, KEY_WORD_INSERT, KEY_WORD_DELETE, KEY_WORD_END,
    KEY_WORD_PAGE_UP,   KEY_WORD_PAGE_DOWN, KEY_WORD_HOME, KEY_WORD_END,
    0,                  0,             KEY_WORD_F1,     KEY_WORD_F2,     KEY_WORD_F3,
    KEY_WORD_F4,        KEY_WORD_F5,   0,               KEY_WORD_F6,     KEY_WORD_F7,
    KEY_WORD_F8,        KEY_WORD_F9,   KEY_WORD_F10,    0,               KEY_WORD_F11,
    KEY_WORD_F12,
};
// clang-format on

// The linux console's F1-F5: CSI [ A .. CSI [ E.
constexpr std::uint16_t linux_function_keys[] = {KEY_WORD_F1, KEY_WORD_F2, KEY_WORD_F3, KEY_WORD_F4, KEY_WORD_F5};

template <std::size_t N>
std::uint16_t by_final(const final_key (&table)[N], char final) {
    for (const final_key& f : table) {
        if (f.final == final) return f.word;
    }
    return 0;
}

// The numbers of a key's control sequence, as up to three fields split by
// ';', each of numbers split by ':'. The progressive keyboard encoding uses
// them all: "97:65;2" is a with Shift, reported with the A it shifts to;
// "57399;129:3" the keypad's 0 let go with Num Lock on; "0;;229" the text å.
// The classic forms use the first number of the first two fields.
struct key_parameters {
    int code = -1;       // the key; -1 where absent
    int shifted = -1;    // the character Shift gives the key, where reported
    int base = -1;       // the key at that place on a US keyboard, where reported
    int modifier = 1;    // 1 + the modifier bits
    int event = 1;       // 1 pressed, 2 repeated, 3 let go
    int text = -1;       // the one character the key types, where reported
    int text_count = 0;  // how many characters it types, where reported
};

constexpr int MAX_NUMBER = 0x110000;                        // past every code point: larger numbers are no key either
constexpr std::size_t MAX_FIELDS = 3, MAX_SUB_NUMBERS = 3;  // the most a key uses

// False for any form that is not a key's: private markers, more fields than
// a key has, sub-numbers where only the progressive form has them.
bool read_parameters(std::string_view p, bool progressive, key_parameters& k) {
    int numbers[MAX_FIELDS][MAX_SUB_NUMBERS] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    std::size_t field = 0, sub = 0;
    int value = 0;
    bool digits = false;
    const auto close = [&] {
        if (digits && sub < MAX_SUB_NUMBERS) numbers[field][sub] = value;
        if (field == 2 && digits) ++k.text_count;
        value = 0;
        digits = false;
    };
    for (const char c : p) {
        if (c >= '0' && c <= '9') {
            value = std::min(value * 10 + (c - '0'), MAX_NUMBER);
            digits = true;
        } else if (c == ';' && field + 1 < (progressive ? MAX_FIELDS : 2)) {
            close();
            ++field;
            sub = 0;
        } else if (c == ':' && (progressive || field == 1)) {
            close();
            ++sub;
        } else {
            return false;
        }
    }
    close();
    k.code = numbers[0][0];
    k.shifted = numbers[0][1];
    k.base = numbers[0][2];
    if (numbers[1][0] >= 0) k.modifier = numbers[1][0];
    if (numbers[1][1] >= 0) k.event = numbers[1][1];
    k.text = numbers[2][0];
    return true;
}

// The modifier bits of the keyboard encodings xterm began and the progressive
// one extends (Alt, Super, Hyper, Meta: any beyond these three).
constexpr int SHIFT = 1, CTRL = 4;
constexpr int CAPS_LOCK = 64, NUM_LOCK = 128;  // states of the keyboard, not keys held
constexpr int KEY_LET_GO = 3;

// The modifier keys held, or -1 for a parameter no key sends.
int held_modifiers(const key_parameters& k) {
    return k.modifier >= 1 ? (k.modifier - 1) & ~(CAPS_LOCK | NUM_LOCK) : -1;
}

// The key of an unmodified CSI key: its first number and its final byte.
std::uint16_t plain_csi_key(int first, char final) {
    if (final == '~') {
        if (first == KEYPAD_BEGIN) return KEY_WORD_KEYPAD_5;
        return first >= 0 && first < static_cast<int>(std::size(tilde_keys)) ? tilde_keys[first] : 0;
    }
    // CSI R with numbers is the answer to a cursor position request, never F3.
    if (final == 'R') return first < 0 ? KEY_WORD_F3 : 0;
    if (first > 1) return 0;
    return by_final(csi_finals, final);
}

// Ctrl with Home or End, the only modified keys the editor has a use for.
std::uint16_t with_ctrl(std::uint16_t word) {
    if (word == KEY_WORD_HOME) return KEY_WORD_CTRL_HOME;
    if (word == KEY_WORD_END) return KEY_WORD_CTRL_END;
    return 0;
}

// A key without a character, as held modifiers leave it.
std::uint16_t modified(std::uint16_t word, int held) {
    if (held == CTRL) return with_ctrl(word);
    return held == 0 ? word : 0;  // any other modified key does nothing
}

const input_event no_key = input_event::of_key(0);

constexpr int LAST_CODE_POINT = 0x10FFFF;

// A code point as a typed character; a number that is none, or that a
// wchar_t cannot hold, types nothing.
input_event typed(int c) {
    if (c < 0 || c > LAST_CODE_POINT || c > static_cast<int>(WCHAR_MAX) || (c >= 0xD800 && c <= 0xDFFF)) return no_key;
    return input_event::character(static_cast<wchar_t>(c));
}

// What Ctrl makes of an ASCII key, as terminals have always sent it: the
// control character of letters and of the keys that stand for the rest,
// any other key unchanged.
int control_character(int c) {
    constexpr std::string_view to_nul = " @2", to_esc = "[3", to_fs = "\\4", to_gs = "]5", to_rs = "^6~", to_us = "_/7",
                               to_del = "?8";
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c & 0x1F;
    const auto among = [c](std::string_view keys) { return keys.find(static_cast<char>(c)) != keys.npos; };
    if (among(to_nul)) return 0;
    if (among(to_esc)) return 0x1B;
    if (among(to_fs)) return 0x1C;
    if (among(to_gs)) return 0x1D;
    if (among(to_rs)) return 0x1E;
    if (among(to_us)) return 0x1F;
    if (among(to_del)) return 0x7F;
    return c;
}

// The keys of the progressive encoding that type a control character, as
// their classic forms do: plainly, with Shift, with Ctrl. Shift with Tab is
// back-tab, which types nothing.
struct control_key {
    int code;
    wchar_t plain, shifted, ctrl;
};
constexpr control_key control_keys[] = {
    {0x1B, 0x1B, 0x1B, 0x1B},  // Esc
    {'\r', '\r', '\r', '\r'},  // Enter
    {'\t', '\t', 0, '\t'},     // Tab
    {0x7F, 0x7F, 0x7F, 0x08},  // Backspace
};

input_event control_key_meaning(const control_key& key, int held) {
    if ((held & ~(SHIFT | CTRL)) != 0) return no_key;  // Alt and the rest: the classic forms' Esc first
    const wchar_t c = (held & SHIFT) ? key.shifted : key.plain;
    if (c == 0) return no_key;
    return input_event::character((held & CTRL) ? key.ctrl : c);
}

// The character a key with a character types, as the classic forms send it:
// Ctrl makes a control character of it, Shift (or Caps Lock on a letter) the
// character Shift gives the key. The layout's own shifted characters are
// known only where reported; a letter's are its capital.
input_event text_key_meaning(const key_parameters& k, int held) {
    if ((held & ~(SHIFT | CTRL)) != 0) return no_key;  // with Alt and the rest no binding has a use for the key
    if (held & CTRL) {
        const int key = k.code < 0x80 ? k.code : k.base;  // another layout's letter by the US key at its place
        return key >= 0x20 && key < 0x80 ? typed(control_character(key)) : no_key;
    }
    const bool letter = k.code >= 'a' && k.code <= 'z';
    const bool capital = ((held & SHIFT) != 0) != (letter && ((k.modifier - 1) & CAPS_LOCK) != 0);
    if (!capital) return typed(k.code);
    if (k.shifted >= 0) return typed(k.shifted);
    return letter ? typed(k.code - 'a' + 'A') : no_key;
}

// The keypad's keys by their own numbers in the progressive encoding, from
// KEYPAD_FIRST on, as the keypad's classic forms give them: its digits as
// with Num Lock on, its other keys as the keys they stand for.
constexpr int KEYPAD_FIRST = 57399;
// clang-format off
constexpr struct {
    std::uint16_t word;
    char ch;  // for the keys that type a character
} keypad_keys[] = {
    {KEY_WORD_KEYPAD_0, 0}, {KEY_WORD_KEYPAD_1, 0}, {KEY_WORD_KEYPAD_2, 0}, {KEY_WORD_KEYPAD_3, 0},
    {KEY_WORD_KEYPAD_4, 0}, {KEY_WORD_KEYPAD_5, 0}, {KEY_WORD_KEYPAD_6, 0}, {KEY_WORD_KEYPAD_7, 0},
    {KEY_WORD_KEYPAD_8, 0}, {KEY_WORD_KEYPAD_9, 0},
    {0, '.'}, {0, '/'}, {0, '*'}, {0, '-'}, {0, '+'}, {KEY_WORD_ENTER, 0}, {0, '='}, {0, ','},
    {KEY_WORD_LEFT, 0},     {KEY_WORD_RIGHT, 0},    {KEY_WORD_UP, 0},       {KEY_WORD_DOWN, 0},
    {KEY_WORD_PAGE_UP, 0},  {KEY_WORD_PAGE_DOWN, 0}, {KEY_WORD_HOME, 0},    {KEY_WORD_END, 0},
    {KEY_WORD_INSERT, 0},   {KEY_WORD_DELETE, 0},   {KEY_WORD_KEYPAD_5, 0},  // Begin, the middle key
};
// clang-format on
static_assert(KEYPAD_FIRST + static_cast<int>(std::size(keypad_keys)) - 1 == KEYPAD_BEGIN);

// Numbers from here to PRIVATE_LAST are keys without a character (F13 and on,
// media keys, modifier keys themselves); the editor has a word only for the keypad's.
constexpr int PRIVATE_FIRST = 0xE000, PRIVATE_LAST = 0xF8FF;

// A key of the progressive encoding: CSI code ; modifiers u.
input_event progressive_meaning(const key_parameters& k, int held) {
    // What the key types, where the terminal reports it; 0 is then no key, only that text.
    if (k.text_count == 1 && k.text >= 0x20 && k.text != 0x7F) return typed(k.text);
    for (const control_key& c : control_keys) {
        if (c.code == k.code) return control_key_meaning(c, held);
    }
    const int keypad = k.code - KEYPAD_FIRST;
    if (keypad >= 0 && keypad < static_cast<int>(std::size(keypad_keys))) {
        const auto& key = keypad_keys[keypad];
        if (key.ch == 0) return input_event::of_key(modified(key.word, held));
        return held == 0 ? input_event::character(key.ch) : no_key;
    }
    if (k.code >= PRIVATE_FIRST && k.code <= PRIVATE_LAST) return no_key;
    return k.code >= 0x20 && k.code != 0x7F ? text_key_meaning(k, held) : no_key;
}

// What a whole CSI unit means: its parameter bytes, intermediate bytes and final byte.
input_event csi_meaning(std::string_view parameters, std::string_view intermediates, char final) {
    key_parameters k;
    if (!intermediates.empty() || !read_parameters(parameters, final == 'u', k)) return no_key;
    const int held = held_modifiers(k);
    // Only a key pressed (or held until it repeats) acts, not one let go.
    if (held < 0 || k.event < 1 || k.event >= KEY_LET_GO) return no_key;
    if (final == 'u') return progressive_meaning(k, held);
    // rxvt ends a key with Ctrl in '^' where it ends the plain key in '~'.
    if (final == '^') return input_event::of_key(held == 0 ? with_ctrl(plain_csi_key(k.code, '~')) : 0);
    return input_event::of_key(modified(plain_csi_key(k.code, final), held));
}

// The pointer as terminals report it, by a button code, a column and a row
// counted from 1. The code's low bits are the button, 3 for a release that
// does not say which; 4, 8 and 16 are modifiers held, which change nothing
// here; 32 a motion, 64 and 65 the wheel. A motion, a button past the third
// and the wheel's sideways steps are no report the screens read.
constexpr int POINTER_MODIFIERS = 4 | 8 | 16, POINTER_MOTION = 32, POINTER_WHEEL_UP = 64, POINTER_WHEEL_DOWN = 65;
constexpr int POINTER_RELEASE = 3, POINTER_BUTTONS = 3;

input_event pointer_meaning(int code, int col, int row, bool released) {
    if (code < 0 || col < 1 || row < 1 || (code & POINTER_MOTION) != 0) return no_key;
    const int button = code & ~POINTER_MODIFIERS;
    pointer_report p{released ? pointer_action::release : pointer_action::press, button, col - 1, row - 1};
    if (button == POINTER_WHEEL_UP || button == POINTER_WHEEL_DOWN) {
        if (released) return no_key;  // a wheel step is reported once
        p.action = button == POINTER_WHEEL_UP ? pointer_action::wheel_up : pointer_action::wheel_down;
        p.button = FIRST_BUTTON;
    } else if (button == POINTER_RELEASE && !released) {
        p.action = pointer_action::release;
        p.button = -1;
    } else if (button >= POINTER_BUTTONS) {
        return no_key;
    }
    return input_event::of_pointer(p);
}

// The SGR form: CSI < code ; column ; row, and M for a press, m for a release.
input_event sgr_pointer(std::string_view parameters, char final) {
    int numbers[3] = {-1, -1, -1};
    std::size_t field = 0;
    for (const char c : parameters.substr(1)) {
        if (c >= '0' && c <= '9') {
            numbers[field] = std::min(std::max(numbers[field], 0) * 10 + (c - '0'), MAX_NUMBER);
        } else if (c != ';' || ++field == std::size(numbers)) {
            return no_key;
        }
    }
    return pointer_meaning(numbers[0], numbers[1], numbers[2], final == 'm');
}

// The X10 form: CSI M and three bytes, each 32 more than the code, the column and the row.
input_event x10_pointer(std::string_view three) {
    const auto value = [three](std::size_t i) { return static_cast<unsigned char>(three[i]) - 32; };
    return pointer_meaning(value(0), value(1), value(2), false);
}

unit control_sequence(std::string_view b) {
    // The linux console's function keys: one letter after CSI [.
    if (b.size() >= 3 && b[2] == '[') {
        if (b.size() < 4) return unfinished;
        if (in(b[3], 'A', 'E')) return key(4, linux_function_keys[b[3] - 'A']);
        return nothing(is_final(b[3]) ? 4 : 3);
    }
    // An X10 pointer report: CSI M and three bytes; an Esc among them begins the next unit.
    if (b.size() >= 3 && b[2] == 'M') {
        const std::size_t esc = b.find(ESC, 3);
        if (esc < 6) return nothing(esc);
        return b.size() < 6 ? unfinished : unit{6, x10_pointer(b.substr(3, 3))};
    }
    std::size_t i = 2;
    while (i < b.size() && is_parameter(b[i])) ++i;
    const std::size_t parameters_end = i;
    // rxvt ends a Shift-modified key with $, which the grammar counts as an intermediate.
    if (i < b.size() && b[i] == '$' && i > 2) return nothing(i + 1);
    while (i < b.size() && is_intermediate(b[i])) ++i;
    if (i == b.size()) return unfinished;
    if (!is_final(b[i])) return nothing(i);  // broken off: the byte begins the next unit
    if (b[2] == '<' && i == parameters_end && (b[i] == 'M' || b[i] == 'm')) {
        return {i + 1, sgr_pointer(b.substr(2, parameters_end - 2), b[i])};
    }
    return {i + 1, csi_meaning(b.substr(2, parameters_end - 2), b.substr(parameters_end, i - parameters_end), b[i])};
}

unit ss3_sequence(std::string_view b) {
    std::size_t i = 2;
    while (i < b.size() && is_parameter(b[i])) ++i;  // modifiers, as some terminals send them
    if (i == b.size()) return unfinished;
    if (!is_final(b[i])) return nothing(i);
    if (i > 2) return nothing(i + 1);
    const std::size_t at = ss3_keypad_finals.find(b[2]);
    if (at != std::string_view::npos) return character(3, static_cast<unsigned char>(ss3_keypad_chars[at]));
    return key(3, by_final(ss3_finals, b[2]));
}

// OSC, DCS, SOS, PM and APC: up to ST (ESC \) or BEL.
unit control_string(std::string_view b) {
    for (std::size_t i = 2; i < b.size(); ++i) {
        if (b[i] == '\a') return nothing(i + 1);
        if (b[i] == ESC) {
            if (i + 1 == b.size()) return unfinished;
            // Any Esc but that of ST breaks the string off and begins the next unit.
            return nothing(b[i + 1] == '\\' ? i + 2 : i);
        }
    }
    return unfinished;
}

// One character of the locale's encoding; an undecodable byte is dropped alone.
unit locale_character(std::string_view b, const key_decoder& d) {
    const auto first = static_cast<unsigned char>(b[0]);
    if (first < 0x80) return character(1, first);
    if (d.utf8) {
        std::size_t size = 0;
        char32_t c = 0;
        const bool whole = next_utf8(b, size, c) && c <= WCHAR_MAX;
        return whole ? character(size, static_cast<wchar_t>(c)) : nothing(size);
    }
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, b.data(), b.size(), &state);
    if (n == static_cast<std::size_t>(-2)) return unfinished;
    if (n == static_cast<std::size_t>(-1) || n == 0) return nothing(1);
    return character(n, wc);
}

unit any_unit(std::string_view b, const key_decoder& d, bool after_alt);

// after_alt: this Esc follows another, which made it Alt-Esc.
unit escape_unit(std::string_view b, const key_decoder& d, bool after_alt) {
    if (b.size() < 2) return after_alt ? nothing(1) : unfinished;
    unit u;
    switch (b[1]) {
        case '[': u = control_sequence(b); break;
        case 'O': u = ss3_sequence(b); break;
        case ']':
        case 'P':
        case 'X':
        case '^':
        case '_': u = control_string(b); break;
        default: {
            if (after_alt) return nothing(1);
            // Esc at once followed by a paste: the Esc key, then the paste.
            if (PASTE_START.starts_with(b.substr(1, PASTE_START.size()))) {
                return b.size() <= PASTE_START.size() ? unfinished : character(1, L'\x1b');
            }
            // Esc at once followed by a key: that key with Alt, which no binding uses.
            const unit alt = any_unit(b.substr(1), d, true);
            return alt.size == 0 ? unfinished : nothing(alt.size + 1);
        }
    }
    // The description fills gaps only: some name the keypad by its layout on
    // terminals of old, not by what today's terminals send for its digits.
    if (u.size == 0 || u.event.word != 0) return u;
    for (const described_key& k : d.described) {
        if (b.substr(0, u.size) == k.bytes) return key(u.size, k.word);
    }
    return u;
}

unit any_unit(std::string_view b, const key_decoder& d, bool after_alt) {
    return b[0] == ESC ? escape_unit(b, d, after_alt) : locale_character(b, d);
}

// Inside a paste everything is text up to its end marker.
unit pasted_unit(std::string_view b, const key_decoder& d) {
    if (b[0] == ESC && PASTE_END.starts_with(b.substr(0, PASTE_END.size()))) {
        return b.size() < PASTE_END.size() ? unfinished : nothing(PASTE_END.size());
    }
    unit u = locale_character(b, d);
    u.event = u.event.as_pasted();
    return u;
}

void end_paste(key_decoder& d) {
    d.in_paste = false;
    d.paste_line_ended = false;
}

std::int64_t length(const key_decoder::input_pause& p) { return p.after_ms - p.before_ms; }

// Past the pauses behind it: a paste still open has ended at one long enough.
void pass_pauses(key_decoder& d) {
    while (!d.pauses.empty() && d.start >= d.pauses.front().at) {
        if (d.in_paste && length(d.pauses.front()) >= PASTE_IDLE_MS) end_paste(d);
        d.pauses.erase(d.pauses.begin());
    }
}

int long_wait(const key_decoder& d) { return std::max(d.esc_delay_ms, SEQUENCE_WAIT_MS); }

// The size of the rest of a start marker that was taken in part, when b
// begins it or may grow into it; 0 when b is something else.
std::size_t start_marker_rest(std::string_view b, const key_decoder& d) {
    if (d.in_paste || d.start_marker_taken == 0) return 0;
    const std::string_view rest = PASTE_START.substr(d.start_marker_taken);
    return rest.starts_with(b.substr(0, rest.size())) ? rest.size() : 0;
}

// How many bytes at the end of b begin a paste start marker, its Esc first.
std::size_t start_marker_begun(std::string_view b) {
    for (std::size_t k = std::min(b.size(), PASTE_START.size() - 1); k > 0; --k) {
        if (b.ends_with(PASTE_START.substr(0, k))) return k;
    }
    return 0;
}

// How long the unfinished unit b waits for its next byte: a lone Esc (or Alt
// with a character) the Esc delay; a control sequence and a start marker's
// rest much longer, as a terminal sends them whole; anything inside a paste
// until the pause that ends the paste.
int unfinished_wait(std::string_view b, const key_decoder& d) {
    if (d.in_paste) return PASTE_IDLE_MS;
    const bool sequence = start_marker_rest(b, d) > 0 || b.starts_with("\x1b[") || b.starts_with("\x1b\x1b[");
    return sequence ? long_wait(d) : d.esc_delay_ms;
}

// The unit at the start of the pending bytes b.
unit first_unit(std::string_view b, const key_decoder& d) {
    const std::size_t rest = start_marker_rest(b, d);
    if (rest > 0) return b.size() < rest ? unfinished : nothing(rest);
    return d.in_paste ? pasted_unit(b, d) : any_unit(b, d, false);
}

// The unit at the start of what is pending, and the bytes it is read from:
// those up to a pause where it was unfinished and waited as long as it may
// (then it stands as it is), else all that is pending.
struct next_unit {
    unit u;
    std::string_view b;
    bool cut_short = false;
    const key_decoder::input_pause* pause = nullptr;  // the one that cut it short
};

next_unit peek(const key_decoder& d) {
    const std::string_view all = std::string_view(d.pending).substr(d.start);
    for (const key_decoder::input_pause& p : d.pauses) {
        const std::string_view before = all.substr(0, p.at - d.start);
        const unit u = first_unit(before, d);
        if (u.size > 0) return {u, before};
        if (length(p) >= unfinished_wait(before, d)) return {u, before, true, &p};
    }
    return {first_unit(all, d), all};
}

// Takes the next unit that gives an event; an unfinished one only once it has
// waited its time or no more bytes can finish it. A paste's markers give none,
// nor its text after its first line break, nor what was read before a discard.
// What a paste held when input paused is dropped: a marker or a character cut
// short by the pause is never typed.
std::optional<input_event> take(key_decoder& d, std::int64_t now_ms) {
    while (d.start < d.pending.size()) {
        pass_pauses(d);
        auto [u, b, cut_short, pause] = peek(d);
        const std::size_t rest = start_marker_rest(b, d);
        const bool as_it_stands = u.size == 0;
        if (as_it_stands) {
            if (!cut_short && !d.ended && now_ms < d.last_arrival_ms + unfinished_wait(b, d)) return std::nullopt;
            u = b == "\x1b" && !d.in_paste ? character(1, L'\x1b') : nothing(b.size());
        }
        const std::string_view taken = b.substr(0, u.size);
        const bool paste_start = !d.in_paste && !as_it_stands && (rest > 0 || taken == PASTE_START);
        const bool paste_end = d.in_paste && taken == PASTE_END;
        if (!d.in_paste) {
            // A start marker cut short may yet be finished by the bytes after
            // it, if they come before its wait is over.
            const std::size_t begun = rest > 0 ? d.start_marker_taken + u.size : start_marker_begun(taken);
            const bool late = cut_short && length(*pause) > long_wait(d);
            d.start_marker_taken = as_it_stands && !late ? begun : 0;
            d.start_marker_at = cut_short ? pause->before_ms : d.last_arrival_ms;
        }
        // A unit of a paste cut short is dropped, never a key.
        const bool dropped = d.start < d.discard_to || (as_it_stands && d.in_paste);
        d.start += u.size;
        if (d.start == d.pending.size()) {
            pass_pauses(d);
            d.pending.clear();
            d.start = 0;
            d.discard_to = 0;
        }
        if (paste_start || paste_end) {
            d.in_paste = paste_start;
            d.paste_line_ended = false;
            continue;
        }
        if (u.event.pasted) {
            // Only the paste's first line is typed; its line break never enters it.
            if (u.event.ch == L'\r' || u.event.ch == L'\n') d.paste_line_ended = true;
            if (d.paste_line_ended) continue;
        }
        if (dropped) continue;
        return u.event;
    }
    return std::nullopt;
}

}  // namespace

void decoder_feed(key_decoder& d, std::string_view bytes, std::int64_t now_ms) {
    if (bytes.empty()) return;
    if (d.start > 0) {
        d.pending.erase(0, d.start);
        for (key_decoder::input_pause& p : d.pauses) p.at -= d.start;
        d.discard_to -= std::min(d.discard_to, d.start);
        d.start = 0;
    }
    const std::int64_t pause = now_ms - d.last_arrival_ms;
    if (d.pending.empty()) {
        if (pause >= PASTE_IDLE_MS) end_paste(d);
        if (now_ms > d.start_marker_at + long_wait(d)) d.start_marker_taken = 0;
    } else if (pause > 0 && pause >= std::min(d.esc_delay_ms, PASTE_IDLE_MS)) {
        d.pauses.push_back({d.pending.size(), d.last_arrival_ms, now_ms});
    }
    d.pending.append(bytes);
    d.last_arrival_ms = now_ms;
}

void decoder_end(key_decoder& d) { d.ended = true; }

// Whole units are dropped at once, so that only an unfinished one stays held.
void decoder_discard(key_decoder& d) {
    d.discard_to = d.pending.size();
    take(d, d.last_arrival_ms);
}

bool decoder_holds_input(const key_decoder& d) { return d.start < d.pending.size(); }

std::optional<input_event> decoder_next(key_decoder& d, std::int64_t now_ms) {
    if (d.ended && !decoder_holds_input(d)) return input_event::end();
    const std::optional<input_event> e = take(d, now_ms);
    if (!decoder_holds_input(d) && d.in_paste && now_ms >= d.last_arrival_ms + PASTE_IDLE_MS) end_paste(d);
    return e;
}

// A paste with nothing held ends at the next byte after its pause, which is
// the first time its end can matter: there is nothing to wake for. A whole
// unit, or one a pause cut short, is taken at once.
std::int64_t decoder_deadline(const key_decoder& d) {
    if (!decoder_holds_input(d)) return -1;
    if (!d.pauses.empty() && d.start >= d.pauses.front().at) return d.last_arrival_ms;  // taken at once
    const next_unit n = peek(d);
    const bool at_once = n.u.size > 0 || n.cut_short;
    return d.last_arrival_ms + (at_once ? 0 : unfinished_wait(n.b, d));
}
