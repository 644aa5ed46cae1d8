/*
 * Works in two passes, since a read shows itself as a paste only once its records have been seen
 * together. The first turns records into inputs and notes characters, line breaks and Esc; the
 * second marks or drops the counted characters if a paste is on. Other inputs keep their place.
 */
#include "console/windows/windows_input_batch.h"

#include "console/windows/windows_keys.h"

namespace {

bool is_line_break(wchar_t c) { return c == L'\r' || c == L'\n'; }
constexpr wchar_t ESC = 0x1B;
bool from_input_method(const INPUT_RECORD& r) { return r.Event.KeyEvent.wVirtualKeyCode == VK_PROCESSKEY; }

struct batch_input {
    input_event event;
    bool counts;  // a character that may be pasted text
};

}  // namespace

std::vector<input_event> batch_inputs(const INPUT_RECORD* records, std::size_t count, paste_state& paste,
                                      alt_code& alt) {
    std::vector<batch_input> all;
    int characters = 0;
    bool line_break = false, esc_after_text = false;
    for (std::size_t i = 0; i < count; ++i) {
        const INPUT_RECORD& r = records[i];
        if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) all.push_back({input_event::resized(), false});
        input_event e;
        if (r.EventType != KEY_EVENT || !key_event_input(r.Event.KeyEvent, alt, e)) continue;
        const bool counts = e.kind == input_event::type::character && !from_input_method(r);
        if (counts) {
            // Tested before the count goes up, so an Esc that comes first, as in Esc then [, does
            // not make a paste.
            esc_after_text = esc_after_text || (e.ch == ESC && characters > 0);
            ++characters;
            line_break = line_break || is_line_break(e.ch);
        }
        // Repeats come after the counting: Enter held for five repeats gives five inputs but one
        // character, so no paste.
        const int repeats =
            r.Event.KeyEvent.bKeyDown && r.Event.KeyEvent.wRepeatCount > 1 ? r.Event.KeyEvent.wRepeatCount : 1;
        for (int n = 0; n < repeats; ++n) all.push_back({e, counts});
    }
    if (paste == paste_state::none && (line_break || esc_after_text) && characters >= 2)
        paste = paste_state::first_line;

    std::vector<input_event> inputs;
    for (batch_input& b : all) {
        if (paste != paste_state::none && b.counts) {
            // Of a, CR, b only a is kept; the state stays at rest for the next read.
            if (is_line_break(b.event.ch)) paste = paste_state::rest;
            if (paste == paste_state::rest) continue;
            b.event = b.event.as_pasted();
        }
        inputs.push_back(b.event);
    }
    return inputs;
}
