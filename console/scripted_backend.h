// A backend for tests: input queued in advance, the model read back from the console.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

class scripted_backend final : public console_backend {
public:
    explicit scripted_backend(int rows = 25) : rows_(rows) {}

    // Queues the characters of UTF-8 text, one event each.
    scripted_backend& type(std::string_view utf8);
    // Queues a typed line: its characters, then Enter.
    scripted_backend& line(std::string_view utf8);
    // Queues a key by its word.
    scripted_backend& press(std::uint16_t word);
    // Queues what the key decoder makes of bytes from a terminal, sent at once
    // and followed by a pause longer than the Esc delay.
    scripted_backend& terminal(std::string_view bytes);
    // The same for bytes that came in one read with the input queued before
    // them: already waiting when the program reads that, they are gone if it
    // then discards input.
    scripted_backend& waiting(std::string_view bytes);
    scripted_backend& push(const input_event& e);
    // Queues a change of the display's size, seen when its event is read.
    scripted_backend& resize(int cols, int rows);
    // Queues a pause in the input, as long as any wait the program times: the
    // next input_within gives false for it. A read that waits for input takes
    // no notice of it.
    scripted_backend& idle();
    // Names the point the script has reached, so that a test reads the screen
    // that follows the events queued so far by what they did, not by a count.
    scripted_backend& mark(const std::string& name);
    // The screen the program waited on at that mark; throws for a mark never
    // set or never reached.
    const screen_model& at(const std::string& name) const;

    int cols() override { return cols_; }
    int rows() override { return rows_; }
    void set_rows(int rows) { rows_ = rows; }
    void present(screen_model& m) override;
    void repaint() override { ++repaints; }
    bool input_waiting() override { return !queue_.empty() && !queue_.front().idle; }
    // Past the end of the script, input has ended.
    input_event next_input() override;
    bool input_within(int ms) override;
    // Drops the waiting input at the head of the script; a resize among it stays.
    void discard_input() override;
    // Records the wait instead of sleeping.
    void sleep_until(const timespec& deadline) override;
    void bell() override { ++bells; }

    // The screen as shown each time the program waited for input, in order,
    // its dirty_rows the rows changed since the wait before; given to watch
    // instead where it is set, so that a long script keeps no copies.
    std::vector<screen_model> waits;
    std::function<void(const screen_model&)> watch;
    // The events the program took, in order.
    std::vector<input_event> taken;
    int bells = 0;
    int discards = 0;
    int presents = 0;
    int repaints = 0;
    // How many rows each present had to show, in order.
    std::vector<int> rows_shown;
    int sleeps = 0;
    int idle_waits = 0;  // timed waits that the script let pass without input
    timespec last_deadline{};
    // The screen as shown at each sleep (a message held), in order.
    std::vector<screen_model> shown_at_sleeps;
    std::size_t pending() const { return queue_.size(); }

private:
    struct step {
        input_event event;
        int cols = 0, rows = 0;  // for a resize, the display's new size
        bool idle = false;
        bool waiting = false;    // came with the step before it
        std::size_t number = 0;  // in the order queued
    };
    scripted_backend& queue(step s);
    scripted_backend& decode(std::string_view bytes, bool waiting);
    int cols_ = 80;
    int rows_;
    screen_model shown_;
    std::vector<bool> changed_;  // rows presented changed since the last wait
    std::deque<step> queue_;
    std::size_t queued_ = 0;                    // events queued since the start
    std::map<std::string, std::size_t> marks_;  // the step each mark names
    // The wait at which each step was next, by its number; none for a step discarded.
    std::map<std::size_t, std::size_t> wait_before_;
    std::size_t waited_ = 0;  // waits so far
};
