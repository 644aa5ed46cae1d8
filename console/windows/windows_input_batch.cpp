/*
 * Turns one read of console records into editor inputs in two passes, since a line break late in
 * the read decides how the characters before it are treated. The first pass expands the records in
 * order, carrying key and button state along, and tallies characters; the second marks or drops
 * those characters by the paste state and passes other inputs through unchanged.
 */
#include "console/windows/windows_input_batch.h"

#include <iterator>

#include "console/windows/windows_keys.h"

namespace {

bool is_line_break(wchar_t c) { return c == L'\r' || c == L'\n'; }
constexpr wchar_t ESC = 0x1B;
bool from_input_method(const INPUT_RECORD& r) { return r.Event.KeyEvent.wVirtualKeyCode == VK_PROCESSKEY; }

struct batch_input {
    input_event event;
    bool counts;  // a character that may be pasted text
};

// The console's buttons by the numbers terminals give them: the first, the middle one, the right one.
constexpr DWORD buttons_in_order[] = {FROM_LEFT_1ST_BUTTON_PRESSED, FROM_LEFT_2ND_BUTTON_PRESSED,
                                      RIGHTMOST_BUTTON_PRESSED};

}  // namespace

void mouse_inputs(const MOUSE_EVENT_RECORD& m, DWORD& held, std::vector<input_event>& out) {
    const int col = m.dwMousePosition.X, row = m.dwMousePosition.Y;
    if (m.dwEventFlags & MOUSE_WHEELED) {
        // The step's size is in the high word, away from the user (towards the top) above zero.
        const auto step = static_cast<SHORT>(HIWORD(m.dwButtonState));
        // The signed cast matters: a high word of 0xFF88 is -120, a step down, not 65416.
        if (step != 0)
            out.push_back(input_event::of_pointer(
                {step > 0 ? pointer_action::wheel_up : pointer_action::wheel_down, FIRST_BUTTON, col, row}));
        return;
    }
    if (m.dwEventFlags & MOUSE_HWHEELED) return;
    for (int b = 0; b < static_cast<int>(std::size(buttons_in_order)); ++b) {
        const DWORD bit = buttons_in_order[b];
        const bool was = held & bit, is = m.dwButtonState & bit;
        // Only differences from held give inputs, so a move with a button down gives none, and one
        // record can give several.
        if (was != is)
            out.push_back(input_event::of_pointer({is ? pointer_action::press : pointer_action::release, b, col, row}));
    }
    held = m.dwButtonState;
}

std::vector<input_event> batch_inputs(const INPUT_RECORD* records, std::size_t count, paste_state& paste, alt_code& alt,
                                      DWORD& buttons) {
    std::vector<batch_input> all;
    int characters = 0;
    bool line_break = false, esc_after_text = false;
    for (std::size_t i = 0; i < count; ++i) {
        const INPUT_RECORD& r = records[i];
        if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) all.push_back({input_event::resized(), false});
        if (r.EventType == MOUSE_EVENT) {
            std::vector<input_event> pointer;
            mouse_inputs(r.Event.MouseEvent, buttons, pointer);
            for (const input_event& e : pointer) all.push_back({e, false});
        }
        input_event e;
        if (r.EventType != KEY_EVENT || !key_event_input(r.Event.KeyEvent, alt, e)) continue;
        const bool counts = e.kind == input_event::type::character && !from_input_method(r);
        if (counts) {
            // Tested before the count goes up, so an Esc that opens the read is not one after
            // text.
            esc_after_text = esc_after_text || (e.ch == ESC && characters > 0);
            ++characters;
            line_break = line_break || is_line_break(e.ch);
        }
        const int repeats =
            r.Event.KeyEvent.bKeyDown && r.Event.KeyEvent.wRepeatCount > 1 ? r.Event.KeyEvent.wRepeatCount : 1;
        // The copies were tallied once above: a held Enter repeated three times is one character,
        // so alone it gives three typed inputs, not a paste.
        for (int n = 0; n < repeats; ++n) all.push_back({e, counts});
    }
    // A state carried over from the previous read is kept, as restarting at first_line would let
    // through text after the dropped line break.
    if (paste == paste_state::none && (line_break || esc_after_text) && characters >= 2)
        paste = paste_state::first_line;

    std::vector<input_event> inputs;
    for (batch_input& b : all) {
        if (paste != paste_state::none && b.counts) {
            // Set before the test below, so the line break itself is dropped too.
            if (is_line_break(b.event.ch)) paste = paste_state::rest;
            if (paste == paste_state::rest) continue;
            b.event = b.event.as_pasted();
        }
        inputs.push_back(b.event);
    }
    return inputs;
}
