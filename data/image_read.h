// A data file's bytes made into a scenario image, the one way for every
// reader of the file (the table screen and the text commands alike), and the
// words for why they give none: one fault is said one way wherever it is met.
#pragma once

#include <cstddef>
#include <string>

#include "data/scenario_image.h"

// What a read of a data file came to.
struct image_read {
    enum class result { loaded, cannot_read, too_short } outcome;
    // Why there is no image, without the file's name: "no such file",
    // "100 bytes, fewer than 1856"; empty where there is one.
    std::string reason;
    bool loaded() const { return outcome == result::loaded; }
};

// The image of the bytes a read gave: none where the read failed (read false,
// errno saying why) or gave fewer bytes than an image. image changes only
// where it is loaded.
image_read image_of_read(bool read, const std::string& bytes, scenario_image& image);
// Reads the first IMAGE_SIZE bytes of the data file name into image.
image_read read_image_file(const char* name, scenario_image& image);

// The words for a read that failed with errno error, and for a file too short.
std::string cannot_read_reason(int error);
std::string short_file_reason(std::size_t size);

// The file, named as given, and why: one line for standard error, every
// control character shown as visible_text shows it.
std::string read_failure_line(const char* name, const std::string& reason);
