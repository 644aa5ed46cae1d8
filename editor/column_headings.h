// The headings of the scenario's columns, as words: the table screen's (the
// entry number's, then one for each field index), then those of the fields
// the screen never shows.
#pragma once

#include <array>
#include <string>

#include "data/fields.h"

constexpr int COLUMN_COUNT = FIELD_COUNT + 1;  // the table screen's
constexpr int LINKS_COLUMN = COLUMN_COUNT;
constexpr int GAME_WORD_COLUMN = LINKS_COLUMN + 1;  // the first of game_words
constexpr int ALL_COLUMN_COUNT = GAME_WORD_COLUMN + GAME_WORD_COUNT;

// The header's cells as the table screen shows them, in UTF-8 and blanks
// included: the entry number's (six columns, as its digits), then each field's,
// as wide as the field table's cell.
extern const char* const screen_headings[COLUMN_COUNT];

// In UTF-8: 国番号, 国名, 金, … 魅力 as the screen's header has them, then
// links, word_34, word_36, word_88.
const std::array<std::string, ALL_COLUMN_COUNT>& column_headings();
