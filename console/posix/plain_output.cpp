// Text and data on standard output and error as the bytes they are: the
// terminals of Linux and the page's console take UTF-8 as it stands.
#include "console/terminal.h"

bool print_text(std::FILE* out, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool print_data(std::FILE* out, std::string_view bytes) { return print_text(out, bytes); }

void use_binary(std::FILE*) {}
