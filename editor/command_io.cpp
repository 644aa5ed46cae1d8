#include "editor/command_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "console/cp932.h"
#include "console/terminal.h"
#include "console/utf8.h"
#include "console/visible_text.h"
#include "data/data_file.h"
#include "data/file_read.h"
#include "data/name_text.h"
#include "data/scenario_image.h"

namespace {

constexpr int USAGE_STATUS = 2;

bool read_standard_input(std::string& contents, std::size_t limit) {
    contents.assign(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(STDIN_FILENO, contents.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    contents.resize(got);
    return true;
}

// One '?' for each character that the locale cannot show, and for each byte
// that is no UTF-8.
std::string utf8_to_locale(std::string_view utf8) {
    std::wstring text;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const bool fits = next_utf8(utf8, i, c) && c <= WCHAR_MAX;
        text += fits ? static_cast<wchar_t>(c) : L'?';
    }
    return unicode_to_locale(text);
}

}  // namespace

bool read_input(const char* name, std::string& contents, std::size_t limit) {
    if (std::string_view(name) == "-") {
        use_binary(stdin);
        return read_standard_input(contents, limit);
    }
    return read_file(name, contents, limit);
}

void print_cannot_read(const char* name) {
    const int err = errno;
    const char* why = err == ENOENT || err == ENOTDIR ? "no such file"
                      : err == EINVAL                 ? "not a regular file"
                      : err == EACCES || err == EPERM ? "permission denied"
                                                      : std::strerror(err);
    print_line(stderr, std::string(name) + ": ", why);
}

bool load_tables(const char* name, std::uint64_t& size) {
    // Read whole before either table changes.
    std::string image;
    const bool read = std::string_view(name) == "-" ? read_input(name, image, IMAGE_SIZE)
                                                    : read_file(name, image, IMAGE_SIZE, size);
    if (!read) {
        print_cannot_read(name);
        return false;
    }
    if (std::string_view(name) == "-") size = image.size();
    if (image.size() < IMAGE_SIZE) {
        print_line(stderr, std::string(name) + ": ",
                   std::to_string(image.size()) + " bytes, fewer than " + std::to_string(IMAGE_SIZE));
        return false;
    }
    image_to_tables(image.data());
    return true;
}

bool load_tables(const char* name) {
    std::uint64_t size = 0;
    return load_tables(name, size);
}

void print_line(std::FILE* out, std::string_view prefix, std::string_view utf8) {
    print_text(out, visible_text(std::string(prefix) + utf8_to_locale(utf8)) + "\n");
}

bool write_to_stdout(std::string_view bytes) {
    use_binary(stdout);  // the same bytes on every system
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

int usage_error(const char* synopsis) {
    print_text(stderr, std::string("zerariri: usage: zerariri ") + synopsis + "\n");
    return USAGE_STATUS;
}
