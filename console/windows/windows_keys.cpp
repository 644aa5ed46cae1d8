#include "console/windows/windows_keys.h"

#include <cstddef>

namespace {

struct virtual_key {
    WORD code;
    std::uint16_t word;
};

// Keys known by their virtual-key code. The keypad's digits with Num Lock on
// carry their character as well: see key_event_input.
// clang-format off
constexpr virtual_key virtual_keys[] = {
    {VK_UP, KEY_WORD_UP},             {VK_DOWN, KEY_WORD_DOWN},           {VK_LEFT, KEY_WORD_LEFT},
    {VK_RIGHT, KEY_WORD_RIGHT},       {VK_HOME, KEY_WORD_HOME},           {VK_END, KEY_WORD_END},
    {VK_PRIOR, KEY_WORD_PAGE_UP},     {VK_NEXT, KEY_WORD_PAGE_DOWN},      {VK_INSERT, KEY_WORD_INSERT},
    {VK_DELETE, KEY_WORD_DELETE},     {VK_F1, KEY_WORD_F1},               {VK_F2, KEY_WORD_F2},
    {VK_F3, KEY_WORD_F3},             {VK_F4, KEY_WORD_F4},               {VK_F5, KEY_WORD_F5},
    {VK_F6, KEY_WORD_F6},             {VK_F7, KEY_WORD_F7},               {VK_F8, KEY_WORD_F8},
    {VK_F9, KEY_WORD_F9},             {VK_F10, KEY_WORD_F10},             {VK_F11, KEY_WORD_F11},
    {VK_F12, KEY_WORD_F12},           {VK_NUMPAD0, KEY_WORD_KEYPAD_0},    {VK_NUMPAD1, KEY_WORD_KEYPAD_1},
    {VK_NUMPAD2, KEY_WORD_KEYPAD_2},  {VK_NUMPAD3, KEY_WORD_KEYPAD_3},    {VK_NUMPAD4, KEY_WORD_KEYPAD_4},
    {VK_NUMPAD5, KEY_WORD_KEYPAD_5},  {VK_NUMPAD6, KEY_WORD_KEYPAD_6},    {VK_NUMPAD7, KEY_WORD_KEYPAD_7},
    {VK_NUMPAD8, KEY_WORD_KEYPAD_8},  {VK_NUMPAD9, KEY_WORD_KEYPAD_9},
};
// clang-format on

// Keys that only change others.
// clang-format off
constexpr WORD modifier_keys[] = {VK_SHIFT,  VK_CONTROL, VK_MENU,   VK_LSHIFT, VK_RSHIFT,  VK_LCONTROL,
                                  VK_RCONTROL, VK_LMENU, VK_RMENU,  VK_LWIN,   VK_RWIN,    VK_CAPITAL,
                                  VK_NUMLOCK,  VK_SCROLL};
// clang-format on

// The keys without a character that have a word of their own with Ctrl alone.
constexpr virtual_key ctrl_keys[] = {{VK_HOME, KEY_WORD_CTRL_HOME}, {VK_END, KEY_WORD_CTRL_END}};

constexpr DWORD ALT = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD CTRL = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD SHIFT = SHIFT_PRESSED;

// wine's console reports Esc without its character.
wchar_t character_of(const KEY_EVENT_RECORD& k) {
    return k.wVirtualKeyCode == VK_ESCAPE && k.uChar.UnicodeChar == 0 ? 0x1B : k.uChar.UnicodeChar;
}

// The word of the key, or 0 where the table has none.
template <std::size_t N>
std::uint16_t find_key(const virtual_key (&table)[N], WORD code) {
    for (const virtual_key& v : table) {
        if (v.code == code) return v.word;
    }
    return 0;
}

// A key without a character held with Shift, Ctrl or Alt is no key of the
// editor's, as the terminal's sequences for them are none on Linux; but for
// those that have a word with Ctrl alone.
std::uint16_t with_modifiers(std::uint16_t word, WORD code, DWORD mods) {
    if ((mods & (SHIFT | CTRL | ALT)) == 0) return word;
    return (mods & (SHIFT | ALT)) == 0 ? find_key(ctrl_keys, code) : 0;
}

// The keypad's digit keys, with Num Lock on or off: off, they are the cursor
// keys without the flag of the separate cursor block.
bool is_keypad_digit(const KEY_EVENT_RECORD& k) {
    static constexpr WORD cursor_keys[] = {VK_INSERT, VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,
                                           VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
    if (k.wVirtualKeyCode >= VK_NUMPAD0 && k.wVirtualKeyCode <= VK_NUMPAD9) return true;
    if (k.dwControlKeyState & ENHANCED_KEY) return false;
    for (const WORD c : cursor_keys) {
        if (c == k.wVirtualKeyCode) return true;
    }
    return false;
}

bool is_modifier(WORD code) {
    for (const WORD c : modifier_keys) {
        if (c == code) return true;
    }
    return false;
}

}  // namespace

bool key_event_input(const KEY_EVENT_RECORD& k, alt_code& alt, input_event& out) {
    const wchar_t ch = character_of(k);
    // A character composed with Alt and the keypad arrives as Alt is released;
    // a release of Alt after any other key (Alt+S) may carry one too, under
    // wine, and is no character typed.
    if (!k.bKeyDown) {
        if (k.wVirtualKeyCode != VK_MENU) return false;
        const bool composed = alt.digits && ch != 0;
        alt.digits = false;
        if (!composed) return false;
        out = input_event::character(ch);
        return true;
    }
    if (k.wVirtualKeyCode == VK_MENU) alt.digits = false;
    if (is_modifier(k.wVirtualKeyCode)) return false;
    // Past the first half, wchar_t holds no more of the character: the first
    // half alone stands for it, and is refused as no code page 932 character.
    if (ch >= 0xDC00 && ch <= 0xDFFF) return false;
    const DWORD mods = k.dwControlKeyState;
    // Right Alt with Ctrl is AltGr, which types characters on many keyboards.
    const bool with_alt = (mods & ALT) != 0 && !(ch != 0 && (mods & CTRL) != 0);
    if (with_alt) {
        alt.digits = alt.digits || is_keypad_digit(k);
        out = input_event::of_key(0);
        return true;
    }
    const std::uint16_t word = find_key(virtual_keys, k.wVirtualKeyCode);
    // A keypad digit with Num Lock on types itself into a line, and keeps its
    // keypad word, whose scan code moves on the table as the PC keyboard's does.
    if (word != 0 && ch != 0 && is_keypad_digit(k) && (mods & CTRL) == 0) {
        out = {input_event::type::character, word, ch};
        return true;
    }
    if (word != 0) {
        out = input_event::of_key(with_modifiers(word, k.wVirtualKeyCode, mods));
        return true;
    }
    out = ch != 0 ? input_event::character(ch) : input_event::of_key(0);
    return true;
}
