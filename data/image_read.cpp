#include "data/image_read.h"

#include <cerrno>
#include <cstring>

#include "data/file_read.h"
#include "text/visible_text.h"

image_read image_of_read(bool read, const std::string& bytes, scenario_image& image) {
    if (!read) return {image_read::result::cannot_read, cannot_read_reason(errno)};
    if (bytes.size() < IMAGE_SIZE) return {image_read::result::too_short, short_file_reason(bytes.size())};
    image = image_from(bytes);
    return {image_read::result::loaded, {}};
}

image_read read_image_file(const char* name, scenario_image& image) {
    std::string bytes;
    const bool read = read_file(name, bytes, IMAGE_SIZE);
    return image_of_read(read, bytes, image);
}

std::string cannot_read_reason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such file";
        case EINVAL: return "not a regular file";
        case EACCES:
        case EPERM: return "permission denied";
        default: return std::strerror(error);
    }
}

std::string short_file_reason(std::size_t size) {
    return std::to_string(size) + " bytes, fewer than " + std::to_string(IMAGE_SIZE);
}

std::string read_failure_line(const char* name, const std::string& reason) {
    return visible_text(std::string(name) + ": " + reason) + "\n";
}
