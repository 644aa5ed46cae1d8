#include "editor/column_headings.h"

const char* const screen_headings[COLUMN_COUNT] = {
    "国番号", " 　国名　", " 金 ",         " 米 ", " 町 ", "石高", "忠誠",
    "兵力",   "訓練",      "    大名    ", "政治", "戦闘", "魅力",
};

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

std::array<std::string, ALL_COLUMN_COUNT> all_headings() {
    std::array<std::string, ALL_COLUMN_COUNT> headings;
    for (int c = 0; c < COLUMN_COUNT; ++c) headings[c] = trimmed(screen_headings[c]);
    // The record's own names for what the game alone knows the meaning of.
    headings[LINKS_COLUMN] = "links";
    const char* words[GAME_WORD_COUNT] = {"word_34", "word_36", "word_88"};
    for (int w = 0; w < GAME_WORD_COUNT; ++w) headings[GAME_WORD_COLUMN + w] = words[w];
    return headings;
}

}  // namespace

const std::array<std::string, ALL_COLUMN_COUNT>& column_headings() {
    static const std::array<std::string, ALL_COLUMN_COUNT> headings = all_headings();
    return headings;
}
