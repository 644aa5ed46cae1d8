/*
 * Turns a data file's bytes into an image, handing a failed read's outcome on unchanged.
 */
#include "data/image_read.h"

#include "data/file_read.h"

file_outcome image_of_read(const file_outcome& read, const std::string& bytes, scenario_image& image) {
    if (!read.ok()) return read;
    // A file one byte short of IMAGE_SIZE ends here, before image is touched.
    if (bytes.size() < IMAGE_SIZE) return too_short(read.path.c_str(), bytes.size());
    image = image_from(bytes);
    return read;
}

file_outcome read_image_file(const char* path, scenario_image& image) {
    std::string bytes;
    const file_outcome read = read_outcome(path, read_file(path, bytes, IMAGE_SIZE));
    return image_of_read(read, bytes, image);
}
