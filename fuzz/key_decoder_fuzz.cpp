// Terminal input as a slow link delivers it: keys, whole pastes and pastes
// that never end, split anywhere, with pauses of any length between the
// pieces, read by a program that is sometimes slow to take them, and input
// discarded as a question does. The input chooses it all as a list of steps,
// each a byte whose top three bits say what it is and whose low five bits
// give its size or its choice:
//   0-2 keys: the next size + 1 bytes as they are
//   3   a paste: its text (the next size + 1 bytes), then a count of pieces
//       and for each where it is split and the pause there
//   4   the same paste without its end marker, after which input pauses
//       long enough to end it
//   5   a pause before the next bytes
//   6   the program takes nothing until the next bytes come
//   7   a question discards the input waiting
// The first byte chooses the Esc delay and whether characters are UTF-8
// whatever the locale.
//
// What must hold: no byte of a paste ever comes out as a key or a pointer.
// The same input is decoded twice, the second time with every byte of the
// pastes' text replaced by a letter; were any of it read as a key, the keys
// of the two would differ. Besides: a pasted character has no key word and a
// typed one its own; a pointer report has none and stands on the screen; the
// deadline the backends sleep to always lets the decoder move on (never a
// wake-up for nothing, which would spin); once input ends everything is taken.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";

// Pauses around the delays that matter: the Esc delay's, a sequence's wait
// and a paste's end for want of input.
constexpr std::int64_t pauses[] = {0,    1,    5,    10,   24,    25,    26,    50,   99,   100,
                                   101,  150,  200,  300,  500,   1000,  2000,  3000, 4000, 4998,
                                   4999, 5000, 5001, 6000, 10000, 30000, 60000, 60001};
constexpr int esc_delays[] = {DEFAULT_ESC_DELAY_MS, 0, 10, 100, 300, 1000, 5000, 10000};

// Inside a paste every pause is shorter than the one that ends it.
constexpr std::int64_t LONGEST_PAUSE_IN_A_PASTE = std::min(PASTE_IDLE_MS, SEQUENCE_WAIT_MS) - 1;

struct piece {
    std::int64_t pause = 0;  // before it
    std::string bytes;
    std::vector<bool> text;       // which of its bytes are a paste's text, which the second run replaces
    bool taken_late = false;      // the program takes nothing between the piece before and this one
    bool discard_before = false;  // a question discards what waits before it comes
};

struct script {
    int esc_delay = DEFAULT_ESC_DELAY_MS;
    bool utf8 = false;
    std::vector<piece> pieces;
};

// Its text may not end the paste early: an end marker in it loses its Esc.
std::string paste_text(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = text.find(PASTE_END); at != std::string::npos; at = text.find(PASTE_END, at)) text[at] = 'e';
    return text;
}

struct reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    bool more() const { return at < size; }
    std::uint8_t next() { return more() ? data[at++] : 0; }
    std::size_t take(std::size_t n) {
        const std::size_t from = at;
        at = std::min(size, at + n);
        return from;
    }
};

script read_script(const std::uint8_t* data, std::size_t size) {
    reader in{data, size};
    script s;
    const std::uint8_t first = in.next();
    s.esc_delay = esc_delays[first % std::size(esc_delays)];
    s.utf8 = first & 0x80;
    std::int64_t pause = 0;
    bool late = false, discard = false;
    // Bytes first to end of whole, of which text_first to text_end are a paste's text.
    const auto add = [&](std::string_view whole, std::size_t first, std::size_t end, std::size_t text_first,
                         std::size_t text_end, std::int64_t before) {
        std::vector<bool> text(end - first);
        for (std::size_t i = first; i < end; ++i) text[i - first] = i >= text_first && i < text_end;
        s.pieces.push_back({before, std::string(whole.substr(first, end - first)), std::move(text), late, discard});
        late = discard = false;
    };
    while (in.more()) {
        const std::uint8_t step = in.next();
        const int kind = step >> 5, n = (step & 31) + 1;
        if (kind <= 2) {
            const std::size_t from = in.take(n);
            const std::string_view keys(reinterpret_cast<const char*>(data + from), in.at - from);
            add(keys, 0, keys.size(), 0, 0, pause);
            pause = 0;
        } else if (kind <= 4) {
            const std::size_t from = in.take(n);
            const std::string text = paste_text(data + from, in.at - from);
            const std::string whole = std::string(PASTE_START) + text + std::string(kind == 3 ? PASTE_END : "");
            // Where it is split, in order, and the pause at each split.
            std::vector<std::pair<std::size_t, std::int64_t>> splits;
            for (int count = in.next() % 5; count > 0; --count) {
                const std::size_t at = 1 + in.next() % (whole.size() - 1);
                splits.push_back({at, std::min(pauses[in.next() % std::size(pauses)], LONGEST_PAUSE_IN_A_PASTE)});
            }
            std::sort(splits.begin(), splits.end());
            std::size_t cut = 0;
            std::int64_t before = pause;
            const std::size_t text_end = PASTE_START.size() + text.size();
            for (const auto& [at, gap] : splits) {
                if (at == cut) continue;
                add(whole, cut, at, PASTE_START.size(), text_end, before);
                cut = at;
                before = gap;
            }
            add(whole, cut, whole.size(), PASTE_START.size(), text_end, before);
            pause = kind == 3 ? 0 : PASTE_IDLE_MS + pauses[in.next() % std::size(pauses)];
        } else if (kind == 5) {
            pause = std::max(pause, pauses[n % std::size(pauses)]);  // never shorter than a paste's end needs
        } else if (kind == 6) {
            late = true;
        } else {
            discard = true;
        }
    }
    return s;
}

struct event_seen {
    input_event::type kind;
    std::uint16_t word;
    wchar_t ch;
    pointer_action action;
    int button, col, row;
    bool operator==(const event_seen&) const = default;
};

struct outcome {
    std::vector<event_seen> keys;  // every event but pasted text
};

// The key events of decoding the pieces, each taken at its arrival and at each
// deadline before the next (unless the program is slow then), and after input ends.
outcome decode(const script& s, const std::vector<std::string>& bytes) {
    key_decoder d;
    d.esc_delay_ms = s.esc_delay;
    d.utf8 = s.utf8;
    outcome out;
    const auto drain = [&](std::int64_t now) {
        while (const auto e = decoder_next(d, now)) {
            if (e->kind == input_event::type::end_of_input) return true;
            const pointer_report& p = e->pointer;
            if (e->pasted) {
                FUZZ_CHECK(e->word == 0, "pasted input with a key word");
                FUZZ_CHECK(e->kind != input_event::type::pointer, "a pointer inside a paste");
            } else {
                FUZZ_CHECK(e->kind != input_event::type::character || e->word == input_event::character(e->ch).word,
                           "a typed character without its own word");
                FUZZ_CHECK(e->kind != input_event::type::pointer || (e->word == 0 && p.col >= 0 && p.row >= 0),
                           "a pointer with a key word or off the screen");
                out.keys.push_back({e->kind, e->word, e->ch, p.action, p.button, p.col, p.row});
            }
        }
        return false;
    };
    std::int64_t now = 1000000;
    for (std::size_t i = 0; i < s.pieces.size(); ++i) {
        now += s.pieces[i].pause;
        if (s.pieces[i].discard_before) decoder_discard(d);
        decoder_feed(d, bytes[i], now);
        drain(now);
        const bool late = i + 1 < s.pieces.size() && s.pieces[i + 1].taken_late;
        const std::int64_t next = i + 1 < s.pieces.size() ? now + s.pieces[i + 1].pause : INT64_MAX;
        for (std::int64_t due = decoder_deadline(d); !late && due >= 0 && due < next; due = decoder_deadline(d)) {
            FUZZ_CHECK(due >= d.last_arrival_ms, "a deadline before the last arrival");
            drain(std::max(due, now));
            const std::int64_t after = decoder_deadline(d);
            FUZZ_CHECK(after < 0 || after > due, "woken at %lld for nothing, due again at %lld",
                       static_cast<long long>(due), static_cast<long long>(after));
        }
    }
    decoder_end(d);
    bool ended = false;
    for (std::size_t tries = 0; !ended && tries <= d.pending.size() + 2; ++tries) ended = drain(INT64_MAX / 2);
    FUZZ_CHECK(ended, "input ended, yet the decoder holds %zu bytes", d.pending.size() - d.start);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;  // the terminal's encoding
    FUZZ_CHECK(utf8, "no C.UTF-8 locale");
    const script s = read_script(data, size);

    // The pieces as sent, and again with every byte of the pastes' text another letter.
    std::vector<std::string> sent, replaced;
    for (const piece& p : s.pieces) {
        sent.push_back(p.bytes);
        std::string other = p.bytes;
        for (std::size_t i = 0; i < other.size(); ++i) {
            if (p.text[i]) other[i] = other[i] == 'x' ? 'y' : 'x';
        }
        replaced.push_back(std::move(other));
    }
    const outcome a = decode(s, sent), b = decode(s, replaced);
    FUZZ_CHECK(a.keys == b.keys, "a paste's text came out as keys");
    return 0;
}
