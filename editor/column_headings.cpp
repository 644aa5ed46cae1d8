#include "editor/column_headings.h"

#include "data/name_text.h"
#include "editor/table_screen.h"

namespace {

// The blanks that centre a heading in its cell: ASCII and ideographic spaces.
std::string_view trimmed(std::string_view utf8) {
    constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";
    for (bool again = true; again;) {
        again = false;
        for (const std::string_view blank : {std::string_view(" "), IDEOGRAPHIC_SPACE}) {
            while (utf8.starts_with(blank)) utf8.remove_prefix(blank.size()), again = true;
            while (utf8.ends_with(blank)) utf8.remove_suffix(blank.size()), again = true;
        }
    }
    return utf8;
}

std::array<std::string, COLUMN_COUNT> split_header() {
    const std::string header = name_to_utf8(header_text());
    std::array<std::string, COLUMN_COUNT> headings;
    std::size_t start = 0;
    for (std::string& heading : headings) {
        const std::size_t bar = header.find('|', start);
        heading = trimmed(std::string_view(header).substr(start, bar - start));
        start = bar + 1;
    }
    return headings;
}

}  // namespace

const std::array<std::string, COLUMN_COUNT>& column_headings() {
    static const std::array<std::string, COLUMN_COUNT> headings = split_header();
    return headings;
}
