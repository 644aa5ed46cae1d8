#include "editor/command_io.h"

#include <unistd.h>

#include <cerrno>
#include <cwchar>

#include "console/cp932.h"
#include "console/terminal.h"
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

bool load_tables(const char* name) { return load_image(name, read_input, stderr); }

void print_line(std::FILE* out, std::string_view prefix, std::string_view utf8) {
    print_text(out, std::string(prefix) + utf8_to_locale(utf8) + "\n");
}

int usage_error(const char* synopsis) {
    print_text(stderr, std::string("zerariri: usage: zerariri ") + synopsis + "\n");
    return USAGE_STATUS;
}
