// The web page's backend: shows the screen model in the page's grid of cells
// and takes the keys that the page's script turns its key events into.
#pragma once

#include <string>

#include "console/backend.h"

class web_backend final : public console_backend {
public:
    // Binds the page's screen. It never refuses: a page too small for the
    // table gets the console's notice until it grows.
    static web_backend* start(std::string& error);
    static void stop();

    int cols() override;
    int rows() override;
    void present(screen_model& m) override;
    void repaint() override { repaint_ = true; }
    bool input_waiting() override;
    input_event next_input() override;
    bool input_within(int ms) override;
    // Drops the keys typed before a question showed; a change of size stays.
    void discard_input() override;
    void sleep_until(const timespec& deadline) override;
    void bell() override;

private:
    bool repaint_ = true;
};
