#include "text/shortened.h"

#include "text/cp932.h"

std::string end_within(std::string_view text, std::size_t width) {
    if (text.size() <= width) return std::string(text);
    if (width < SHORTENED_MARK.size()) return std::string(SHORTENED_MARK.substr(0, width));
    // Whole characters are found from the start: a second byte may look like a first.
    std::size_t from = 0;
    while (text.size() - from > width - SHORTENED_MARK.size()) from += char_size_at(text, from);
    return std::string(SHORTENED_MARK) + std::string(text.substr(from));
}
