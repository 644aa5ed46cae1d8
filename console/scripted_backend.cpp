/*
 * Plays a queue of prepared events to the program and records what it showed and asked for.
 * present() keeps a copy of the model in shown_, and next_input() files that copy in waits, or
 * hands it to watch, before it takes the next event. Events are numbered as they are queued; a
 * mark stores such a number, and at() turns it into the screen of the wait at which that event was
 * next.
 */
#include "console/scripted_backend.h"

#include <algorithm>
#include <stdexcept>

#include "console/key_decoder.h"
#include "text/utf8.h"

scripted_backend& scripted_backend::type(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        // Text that does not decode ends the typing there; the characters before it stay queued.
        if (!next_utf8(utf8, i, c)) break;
        push(input_event::character(static_cast<wchar_t>(c)));
    }
    return *this;
}

scripted_backend& scripted_backend::line(std::string_view utf8) {
    type(utf8);
    return push(input_event::character(L'\r'));
}

scripted_backend& scripted_backend::press(std::uint16_t word) { return push(input_event::of_key(word)); }

scripted_backend& scripted_backend::terminal(std::string_view bytes) { return decode(bytes, false); }

scripted_backend& scripted_backend::waiting(std::string_view bytes) { return decode(bytes, true); }

// Long enough after the bytes for every unit to be taken as it stands.
scripted_backend& scripted_backend::decode(std::string_view bytes, bool waiting) {
    key_decoder d;
    decoder_feed(d, bytes, 0);
    while (const auto e = decoder_next(d, std::max(SEQUENCE_WAIT_MS, d.esc_delay_ms))) queue({*e, 0, 0, waiting});
    return *this;
}

scripted_backend& scripted_backend::push(const input_event& e) { return queue({e}); }

scripted_backend& scripted_backend::resize(int cols, int rows) { return queue({input_event::resized(), cols, rows}); }

scripted_backend& scripted_backend::queue(step s) {
    s.number = queued_++;
    queue_.push_back(s);
    return *this;
}

scripted_backend& scripted_backend::idle() {
    // Bypasses queue(), so a pause takes no number, and marks set just before and just after it
    // name the same event.
    queue_.push_back({input_event::end(), 0, 0, true});
    return *this;
}

scripted_backend& scripted_backend::mark(const std::string& name) {
    if (!marks_.emplace(name, queued_).second) throw std::logic_error("mark set twice: " + name);
    return *this;
}

const screen_model& scripted_backend::at(const std::string& name) const {
    const auto m = marks_.find(name);
    if (m == marks_.end()) throw std::out_of_range("no mark " + name);
    // The first recorded wait at or after the marked number. If events 0 to 2 came before the
    // mark, it holds 3; should event 3 never have been next at a wait, the wait for event 4
    // serves.
    const auto w = wait_before_.lower_bound(m->second);
    // Screens given to watch are not in waits, so a wait can have a number and still no screen to
    // return.
    if (w == wait_before_.end() || w->second >= waits.size()) throw std::out_of_range("mark never reached: " + name);
    return waits[w->second];
}

void scripted_backend::present(screen_model& m) {
    ++presents;
    int dirty = 0;
    for (const bool d : m.dirty_rows) dirty += d;
    rows_shown.push_back(dirty);
    changed_.resize(m.rows, true);
    // Flags add up over several presents until next_input() clears them; rows new to a taller
    // screen start as changed.
    for (int r = 0; r < m.rows; ++r) changed_[r] = changed_[r] || m.dirty_rows[r];
    m.dirty_rows.assign(m.rows, false);
    shown_ = m;
    shown_.dirty_rows = changed_;
}

input_event scripted_backend::next_input() {
    if (watch) {
        watch(shown_);
    } else {
        waits.push_back(shown_);
    }
    changed_.assign(changed_.size(), false);
    while (!queue_.empty() && queue_.front().idle) queue_.pop_front();
    const std::size_t wait = waited_++;
    // An empty queue files the wait under the number the next event would get, which is what a
    // mark at the script's end holds. emplace keeps the first wait for a number, so further reads
    // past the end do not replace it.
    wait_before_.emplace(queue_.empty() ? queued_ : queue_.front().number, wait);
    if (queue_.empty()) return input_event::end();
    const step s = queue_.front();
    queue_.pop_front();
    taken.push_back(s.event);
    if (s.event.kind == input_event::type::resize) {
        cols_ = s.cols;
        rows_ = s.rows;
    }
    return s.event;
}

bool scripted_backend::input_within(int) {
    // An empty queue counts as input, because a read would return end_of_input at once. The length
    // of the wait plays no part: a queued pause alone makes it time out.
    if (queue_.empty() || !queue_.front().idle) return true;
    queue_.pop_front();
    ++idle_waits;
    return false;
}

void scripted_backend::discard_input() {
    ++discards;
    std::deque<step> kept;
    while (!queue_.empty() && queue_.front().waiting) {
        if (queue_.front().event.kind == input_event::type::resize) kept.push_back(queue_.front());
        queue_.pop_front();
    }
    queue_.insert(queue_.begin(), kept.begin(), kept.end());
}

void scripted_backend::sleep_until(const timespec& deadline) {
    ++sleeps;
    last_deadline = deadline;
    shown_at_sleeps.push_back(shown_);
}
