// Terminal input, from bytes to keys. Whatever a terminal sends is taken as
// one whole unit by the grammar of terminal input: control sequences with any
// parameters, SS3 keys, control strings, mouse reports, Esc followed at once
// by a key (Alt), bracketed pastes, and characters of the locale's encoding.
// A unit that is no key the PC keyboard has a word for reads as a key of
// word 0; bytes the encoding cannot decode read the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input_event.h"

constexpr int DEFAULT_ESC_DELAY_MS = 25;
// An unfinished control sequence (Esc [ and what may follow it up to its final
// byte) is no key typed by hand, so it waits this long for the rest: over a
// slow link a paste's marks arrive in pieces, and a mark taken as it stood
// would make the paste keys. A lone Esc waits only the Esc delay.
constexpr int SEQUENCE_WAIT_MS = 5000;
// A paste ends at its end marker, or once input pauses this long: well above
// the gaps of a slow link, so that no part of a paste is ever read as keys.
constexpr int PASTE_IDLE_MS = 5000;

// A key as the terminal's description says it sends it.
struct described_key {
    std::string bytes;
    std::uint16_t word;
};

struct key_decoder {
    // How long an unfinished unit waits for its next byte before it is taken as
    // it stands: a lone Esc is then the Esc key.
    int esc_delay_ms = DEFAULT_ESC_DELAY_MS;
    // Keys of the terminal's description, for units the common forms give no key.
    std::vector<described_key> described;
    // The characters are UTF-8 whatever the locale says, as a Windows console's
    // virtual-terminal input gives them.
    bool utf8 = false;

    std::string pending;  // read; taken up to start
    std::size_t start = 0;
    std::int64_t last_arrival_ms = 0;
    bool ended = false;
    bool in_paste = false;
    bool paste_line_ended = false;  // the rest of this paste is dropped
    // Where in pending input paused before the bytes were taken, and when the
    // bytes on either side came: the bytes from there on came after the
    // pause, which ended what waited less long (a lone Esc, a paste).
    struct input_pause {
        std::size_t at;
        std::int64_t before_ms, after_ms;
    };
    std::vector<input_pause> pauses;
    // The first bytes of a paste start marker, taken as they stood for want of
    // the rest (the Esc key among them), and when they came: the rest, if it
    // comes within SEQUENCE_WAIT_MS, still starts the paste.
    std::size_t start_marker_taken = 0;
    std::int64_t start_marker_at = 0;
    // Units that begin before this point in pending were read before input was
    // discarded: they give no event.
    std::size_t discard_to = 0;
};

// Bytes that arrived at now_ms (any clock in milliseconds, the same throughout).
void decoder_feed(key_decoder& d, std::string_view bytes, std::int64_t now_ms);
// No more bytes will come: what is pending is all there is.
void decoder_end(key_decoder& d);
// The next whole unit's event, or nothing while the pending bytes may still
// grow into a longer unit. Once input has ended and every unit is taken, the end.
std::optional<input_event> decoder_next(key_decoder& d, std::int64_t now_ms);
// Drops what was read and not yet taken, finished or not, so that only bytes
// fed after it give events; a paste it opened still holds what follows.
void decoder_discard(key_decoder& d);
// True while bytes are waiting to be taken.
bool decoder_holds_input(const key_decoder& d);
// When decoder_next will take an unfinished unit as it stands; -1 when it need not.
std::int64_t decoder_deadline(const key_decoder& d);
