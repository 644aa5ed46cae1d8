// A data file's bytes made into a scenario image, the one way for every
// reader of the file (the table screen and the text commands alike).
#pragma once

#include <string>

#include "data/file_outcome.h"
#include "data/file_write.h"
#include "data/scenario_image.h"

// The image of the bytes that read gave: none where the read failed or gave
// fewer bytes than an image. image changes only where the outcome is done.
file_outcome image_of_read(const file_outcome& read, const std::string& bytes, scenario_image& image);
// Reads the first IMAGE_SIZE bytes of the data file path into image, and
// notes in seen what the file was as read (data/file_write.h).
file_outcome read_image_file(const char* path, scenario_image& image, file_stamp& seen);
