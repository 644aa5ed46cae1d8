#include "editor/command_io.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cwchar>

#include "data/data_file.h"
#include "data/file_read.h"
#include "data/name_text.h"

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

// One '?' for each character that the locale cannot show.
std::string utf8_to_locale(std::string_view utf8) {
    std::string out;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        char buffer[MB_LEN_MAX];
        const std::size_t n = next_utf8(utf8, i, c) ? std::wcrtomb(buffer, static_cast<wchar_t>(c), &state)
                                                    : static_cast<std::size_t>(-1);
        if (n == static_cast<std::size_t>(-1)) {
            out += '?';
            state = {};
        } else {
            out.append(buffer, n);
        }
    }
    return out;
}

}  // namespace

bool read_input(const char* name, std::string& contents, std::size_t limit) {
    if (std::string_view(name) == "-") return read_standard_input(contents, limit);
    return read_file(name, contents, limit);
}

bool load_tables(const char* name) { return load_image(name, read_input, stderr); }

void print_line(std::FILE* out, std::string_view prefix, std::string_view utf8) {
    const std::string line = std::string(prefix) + utf8_to_locale(utf8) + "\n";
    std::fputs(line.c_str(), out);
}

int usage_error(const char* synopsis) {
    std::fprintf(stderr, "zerariri: usage: zerariri %s\n", synopsis);
    return USAGE_STATUS;
}
