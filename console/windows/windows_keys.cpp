#include "console/windows/windows_keys.h"

#include <cstddef>

namespace {

struct virtual_key {
    WORD code;
    special_key key;
};

// Keys known by their virtual-key code, whatever character they carry: the
// keypad's digits with Num Lock on carry theirs, and are keypad keys all the same.
// clang-format off
constexpr virtual_key virtual_keys[] = {
    {VK_UP, special_key::up},          {VK_DOWN, special_key::down},       {VK_LEFT, special_key::left},
    {VK_RIGHT, special_key::right},    {VK_HOME, special_key::home},       {VK_END, special_key::end},
    {VK_PRIOR, special_key::page_up},  {VK_NEXT, special_key::page_down},  {VK_INSERT, special_key::insert},
    {VK_DELETE, special_key::del},     {VK_F1, special_key::f1},           {VK_F2, special_key::f2},
    {VK_F3, special_key::f3},          {VK_F4, special_key::f4},           {VK_F5, special_key::f5},
    {VK_F6, special_key::f6},          {VK_F7, special_key::f7},           {VK_F8, special_key::f8},
    {VK_F9, special_key::f9},          {VK_F10, special_key::f10},         {VK_F11, special_key::f11},
    {VK_F12, special_key::f12},        {VK_NUMPAD0, special_key::keypad_0}, {VK_NUMPAD1, special_key::keypad_1},
    {VK_NUMPAD2, special_key::keypad_2}, {VK_NUMPAD3, special_key::keypad_3}, {VK_NUMPAD4, special_key::keypad_4},
    {VK_NUMPAD5, special_key::keypad_5}, {VK_NUMPAD6, special_key::keypad_6}, {VK_NUMPAD7, special_key::keypad_7},
    {VK_NUMPAD8, special_key::keypad_8}, {VK_NUMPAD9, special_key::keypad_9},
};
// clang-format on

// Keys that only change others.
// clang-format off
constexpr WORD modifier_keys[] = {VK_SHIFT,  VK_CONTROL, VK_MENU,   VK_LSHIFT, VK_RSHIFT,  VK_LCONTROL,
                                  VK_RCONTROL, VK_LMENU, VK_RMENU,  VK_LWIN,   VK_RWIN,    VK_CAPITAL,
                                  VK_NUMLOCK,  VK_SCROLL};
// clang-format on

// The keys without a character that have a word of their own with Ctrl alone.
constexpr virtual_key ctrl_keys[] = {{VK_HOME, special_key::ctrl_home}, {VK_END, special_key::ctrl_end}};

constexpr DWORD ALT = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD CTRL = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
constexpr DWORD SHIFT = SHIFT_PRESSED;

// wine's console reports Esc without its character.
wchar_t character_of(const KEY_EVENT_RECORD& k) {
    return k.wVirtualKeyCode == VK_ESCAPE && k.uChar.UnicodeChar == 0 ? 0x1B : k.uChar.UnicodeChar;
}

template <std::size_t N>
special_key find_key(const virtual_key (&table)[N], WORD code) {
    for (const virtual_key& v : table) {
        if (v.code == code) return v.key;
    }
    return special_key::none;
}

// A key without a character held with Shift, Ctrl or Alt is no key of the
// editor's, as the terminal's sequences for them are none on Linux; but for
// those that have a word with Ctrl alone.
special_key with_modifiers(special_key key, WORD code, DWORD mods) {
    if ((mods & (SHIFT | CTRL | ALT)) == 0) return key;
    const special_key with_ctrl = (mods & (SHIFT | ALT)) == 0 ? find_key(ctrl_keys, code) : special_key::none;
    return with_ctrl != special_key::none ? with_ctrl : special_key::other;
}

bool is_modifier(WORD code) {
    for (const WORD c : modifier_keys) {
        if (c == code) return true;
    }
    return false;
}

}  // namespace

bool key_event_input(const KEY_EVENT_RECORD& k, input_event& out) {
    const wchar_t ch = character_of(k);
    // A character composed with Alt and the keypad arrives as Alt is released.
    if (!k.bKeyDown) {
        if (k.wVirtualKeyCode != VK_MENU || ch == 0) return false;
        out = input_event::character(ch);
        return true;
    }
    if (is_modifier(k.wVirtualKeyCode)) return false;
    // Past the first half, wchar_t holds no more of the character: the first
    // half alone stands for it, and is refused as no code page 932 character.
    if (ch >= 0xDC00 && ch <= 0xDFFF) return false;
    const DWORD mods = k.dwControlKeyState;
    // Right Alt with Ctrl is AltGr, which types characters on many keyboards.
    const bool alt = (mods & ALT) != 0 && !(ch != 0 && (mods & CTRL) != 0);
    if (alt) {
        out = input_event::of_key(special_key::other);
        return true;
    }
    const special_key key = find_key(virtual_keys, k.wVirtualKeyCode);
    if (key != special_key::none) {
        out = input_event::of_key(with_modifiers(key, k.wVirtualKeyCode, mods));
        return true;
    }
    out = ch != 0 ? input_event::character(ch) : input_event::of_key(special_key::other);
    return true;
}
