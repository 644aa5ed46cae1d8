// What a Windows console key event means to the editor.
#pragma once

#include <windows.h>

#include "console/input_event.h"

// The input that a key event gives, or false for one that gives none: a key
// released, a modifier alone, the second half of a character typed as a
// surrogate pair. A key held with Alt, or a key without a character held with
// Shift or Ctrl, is a key of word 0: the PC keyboard gives it no word the
// editor uses. Ctrl-Home and Ctrl-End are the two that keep a word of their own;
// Ctrl with a letter is its control character, as on a terminal.
//
// A character that Alt's release carries is one composed on the keypad (Alt
// held, a code typed in its digits) only where digits were typed: alt says
// whether they were since Alt went down, and each event updates it.
struct alt_code {
    bool digits = false;
};
bool key_event_input(const KEY_EVENT_RECORD& k, alt_code& alt, input_event& out);
