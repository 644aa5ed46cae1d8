// What a backend reads from the user: a key by its PC key word, a typed
// character (which also has one where it is ASCII), the pointer at a screen
// cell, the end of input or a change of the display's size.
#pragma once

#include <cstdint>

#include "console/key_word.h"

// What the pointer did: a button pressed or let go, or the wheel turned a
// step towards the top of the screen or away from it.
enum class pointer_action : std::uint8_t { press, release, wheel_up, wheel_down };
// The buttons as terminals number them; only the first one acts on a screen.
constexpr int FIRST_BUTTON = 0;

struct pointer_report {
    pointer_action action = pointer_action::press;
    int button = FIRST_BUTTON;  // of a press or a release
    int col = 0, row = 0;       // the screen cell, from the top-left corner (0, 0)
};

struct input_event {
    enum class type { character, key, end_of_input, resize, pointer };
    type kind = type::key;
    std::uint16_t word = 0;    // what the screens read; 0 for all but keys and characters with a word
    wchar_t ch = 0;            // for type::character, also beyond ASCII
    bool pasted = false;       // of pasted text, never a keystroke: its word is 0
    pointer_report pointer{};  // for type::pointer

    static input_event character(wchar_t c) { return {type::character, character_key_word(c), c}; }
    static input_event of_key(std::uint16_t word) { return {type::key, word}; }
    static input_event end() { return {type::end_of_input}; }
    static input_event resized() { return {type::resize}; }
    static input_event of_pointer(pointer_report p) { return {type::pointer, 0, 0, false, p}; }
    // The same input as part of a paste.
    input_event as_pasted() const {
        input_event e = *this;
        e.word = 0;
        e.pasted = true;
        return e;
    }
};
