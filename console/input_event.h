// What a backend reads from the user: a key by its PC key word, a typed
// character (which also has one where it is ASCII), the end of input or a
// change of the display's size.
#pragma once

#include <cstdint>

#include "console/key_word.h"

struct input_event {
    enum class type { character, key, end_of_input, resize };
    type kind = type::key;
    std::uint16_t word = 0;  // what the screens read; 0 for all but keys and characters with a word
    wchar_t ch = 0;          // for type::character, also beyond ASCII
    bool pasted = false;     // of pasted text, never a keystroke: its word is 0

    static input_event character(wchar_t c) { return {type::character, character_key_word(c), c}; }
    static input_event of_key(std::uint16_t word) { return {type::key, word}; }
    static input_event end() { return {type::end_of_input}; }
    static input_event resized() { return {type::resize}; }
    // The same input as part of a paste.
    input_event as_pasted() const {
        input_event e = *this;
        e.word = 0;
        e.pasted = true;
        return e;
    }
};
