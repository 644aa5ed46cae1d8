// The terminal backend: shows the screen model through ncursesw on the
// alternate screen, and reads keys as the terminal sends them, through the
// key decoder.
#pragma once

#include <string>

#include "console/backend.h"
#include "console/key_decoder.h"

class curses_backend final : public console_backend {
public:
    // Takes over the terminal. On failure returns nullptr and says why in error.
    static curses_backend* start(std::string& error);
    // Gives the terminal back as the user had it; safe to call more than once.
    static void stop();

    int cols() override;
    int rows() override;
    void present(screen_model& m) override;
    void repaint() override;
    bool input_waiting() override;
    input_event next_input() override;
    bool input_within(int ms) override;
    // Reads off what the terminal holds rather than flushing it, so that the
    // decoder still sees a paste start among it and keeps the paste's rest text.
    void discard_input() override;
    void sleep_until(const timespec& deadline) override;
    void bell() override;

private:
    curses_backend() = default;
    key_decoder decoder_;  // what the terminal sent, until it makes keys
};
