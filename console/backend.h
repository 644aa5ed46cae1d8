// Where the screen model is shown and keys come from: the terminal, or a script in tests.
#pragma once

#include <ctime>

#include "console/input_event.h"
#include "console/screen_model.h"

class console_backend {
public:
    virtual ~console_backend() = default;
    // The size of the display.
    virtual int cols() = 0;
    virtual int rows() = 0;
    // Shows the model's dirty rows and its cursor, and marks the rows clean.
    virtual void present(screen_model& m) = 0;
    // Makes the next present show every cell, whatever the display shows now.
    virtual void repaint() = 0;
    // True when input is waiting; never blocks.
    virtual bool input_waiting() = 0;
    // Waits for the next input without using the processor.
    virtual input_event next_input() = 0;
    // Waits the same way, up to ms milliseconds, for input to be waiting: false
    // where none came.
    virtual bool input_within(int ms) = 0;
    // Drops the input already waiting, sent or read, so that only input that
    // comes after answers a question. A paste it began still holds what
    // follows, and a change of the display's size is still seen.
    virtual void discard_input() = 0;
    // Sleeps until the monotonic clock reaches the deadline.
    virtual void sleep_until(const timespec& deadline) = 0;
    virtual void bell() = 0;
};
