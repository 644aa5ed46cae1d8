// The headings of the scenario's columns, as words: the table screen's (the
// entry number's, then one for each field index), then those of the fields
// the screen never shows.
#pragma once

#include <array>
#include <string>

#include "data/fields.h"
#include "text/messages.h"

constexpr int COLUMN_COUNT = FIELD_COUNT + 1;  // the table screen's
constexpr int LINKS_COLUMN = COLUMN_COUNT;
constexpr int GAME_WORD_COLUMN = LINKS_COLUMN + 1;  // the first of game_words
constexpr int ALL_COLUMN_COUNT = GAME_WORD_COLUMN + GAME_WORD_COUNT;

// The header's cells as the table screen shows them, blanks included: the
// entry number's (six columns, as its digits), then each field's, as wide as
// the field table's cell, in every language.
extern const msg screen_headings[COLUMN_COUNT];
// The names of the same columns, without the header's blanks (in Japanese
// the header's words): in the typed cell's description and in --help.
extern const msg column_names[COLUMN_COUNT];
// What each of them means in the game, for --help.
extern const msg column_about[COLUMN_COUNT];

// The file's headings, which the CSV has in every language: in UTF-8, 国番号,
// 国名, 金, … 魅力 as the screen's header has them in Japanese, then links,
// word_34, word_36, word_88.
const std::array<std::string, ALL_COLUMN_COUNT>& column_headings();
// The column that a CSV's heading names, or -1: one of column_headings(),
// or a column's name or header cell in another language, whatever the case
// of its ASCII letters.
int column_of_heading(std::string_view heading);
