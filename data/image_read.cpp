/*
 * Looks a file up once, so that the read and its stamp concern the same file, then converts the
 * bytes if they suffice.
 */
#include "data/image_read.h"

#include "data/file_read.h"

file_outcome image_of_read(const file_outcome& read, const std::string& bytes, scenario_image& image) {
    if (!read.ok()) return read;
    if (bytes.size() < IMAGE_SIZE) return too_short(read.path.c_str(), bytes.size());
    image = image_from(bytes);
    return read;
}

file_outcome read_image_file(const char* path, scenario_image& image, file_stamp& seen) {
    const looked_up_file found = look_up_file(path);
    std::string bytes;
    std::uint64_t size = 0;
    const file_outcome read = read_outcome(path, read_file(*found, bytes, IMAGE_SIZE, size));
    seen = {};
    // A file too short for an image is still stamped; after a failed read, known stays false.
    if (read.ok()) stamp_read_file(*found, bytes, seen);
    return image_of_read(read, bytes, image);
}
