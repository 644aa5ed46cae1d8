/*
 * Names the scenario's columns for the table screen and for CSV files, and finds the column that a
 * CSV's heading means. The three message tables share one index: 0 is the entry number, and a
 * field stands at its own index plus one. Language 0 gives the file's headings, while the other
 * languages' words serve as aliases when a heading is looked up. Both lists are built at their
 * first use and then kept.
 */
#include "editor/column_headings.h"

#include <algorithm>
#include <vector>

// clang-format off
const msg screen_headings[COLUMN_COUNT] = {
    msg::heading_number, msg::heading_province, msg::heading_gold, msg::heading_rice, msg::heading_town,
    msg::heading_kokudaka, msg::heading_loyalty, msg::heading_troops, msg::heading_training, msg::heading_daimyo,
    msg::heading_politics, msg::heading_combat, msg::heading_charisma,
};
const msg column_names[COLUMN_COUNT] = {
    msg::column_number, msg::column_province, msg::column_gold, msg::column_rice, msg::column_town,
    msg::column_kokudaka, msg::column_loyalty, msg::column_troops, msg::column_training, msg::column_daimyo,
    msg::column_politics, msg::column_combat, msg::column_charisma,
};
const msg column_about[COLUMN_COUNT] = {
    msg::about_number, msg::about_province, msg::about_gold, msg::about_rice, msg::about_town,
    msg::about_kokudaka, msg::about_loyalty, msg::about_troops, msg::about_training, msg::about_daimyo,
    msg::about_politics, msg::about_combat, msg::about_charisma,
};
// clang-format on

namespace {

// The blanks that centre a heading in its cell: ASCII and ideographic spaces.
std::string_view trimmed(std::string_view utf8) {
    constexpr std::string_view IDEOGRAPHIC_SPACE = "\u3000";
    // A round that removed something is followed by another, as the two kinds may be mixed: of a
    // space, U+3000 and a space before a word, the first round takes two and the second the last.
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
    for (int c = 0; c < COLUMN_COUNT; ++c) headings[c] = message_in(0, column_names[c]);
    // The record's own names for what the game alone knows the meaning of.
    headings[LINKS_COLUMN] = "links";
    const char* words[GAME_WORD_COUNT] = {"word_34", "word_36", "word_88"};
    for (int w = 0; w < GAME_WORD_COUNT; ++w) headings[GAME_WORD_COLUMN + w] = words[w];
    return headings;
}

// Only A to Z change, whatever the locale, so the bytes of a multibyte UTF-8 character, all 0x80
// or above, stay as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string low(text);
    for (char& c : low) c = lower(c);
    return low;
}

// The other languages' names and header cells of the columns, in lower case,
// each with its column: made once, as an import may look up a million headings.
struct alias {
    std::string heading;
    int column;
};
const std::vector<alias>& aliases() {
    static const std::vector<alias> all = [] {
        std::vector<alias> list;
        // From 1, as language 0's names are the file's headings already, which column_of_heading
        // tries before these.
        for (int l = 1; l < LANGUAGE_COUNT; ++l) {
            for (int c = 0; c < COLUMN_COUNT; ++c) {
                list.push_back({lowered(message_in(l, column_names[c])), c});
                list.push_back({lowered(trimmed(message_in(l, screen_headings[c]))), c});
            }
        }
        return list;
    }();
    return all;
}

}  // namespace

const std::array<std::string, ALL_COLUMN_COUNT>& column_headings() {
    static const std::array<std::string, ALL_COLUMN_COUNT> headings = all_headings();
    return headings;
}

int column_of_heading(std::string_view heading) {
    const auto& headings = column_headings();
    // The exact spelling goes first, so a heading written as the file has it needs no lowered
    // copy.
    for (int c = 0; c < ALL_COLUMN_COUNT; ++c) {
        if (heading == headings[c]) return c;
    }
    const std::string low = lowered(heading);
    for (int c = 0; c < ALL_COLUMN_COUNT; ++c) {
        if (low == headings[c]) return c;  // LINKS, Word_34
    }
    // Searched last, so that the file's own heading wins over the same word in another language;
    // among the aliases the first one listed wins.
    for (const alias& a : aliases()) {
        if (low == a.heading) return a.column;
    }
    return -1;
}
