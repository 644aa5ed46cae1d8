// What a backend reads from the user, before it becomes a PC key word.
#pragma once

// clang-format off
enum class special_key {
    none,
    up, down, left, right,
    home, end, page_up, page_down, insert, del,
    ctrl_home, ctrl_end,
    backspace, enter,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
    other,  // a key the PC keyboard has no word for
};
// clang-format on

struct input_event {
    enum class type { character, key, end_of_input, resize };
    type kind = type::character;
    wchar_t ch = 0;                     // for type::character
    special_key key = special_key::none;  // for type::key
    bool pasted = false;                // a character of pasted text, never a keystroke

    static input_event character(wchar_t c) { return {type::character, c, special_key::none}; }
    static input_event of_key(special_key k) { return {type::key, 0, k}; }
    static input_event end() { return {type::end_of_input, 0, special_key::none}; }
    static input_event resized() { return {type::resize, 0, special_key::none}; }
};
