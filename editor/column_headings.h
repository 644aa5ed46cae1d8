// The headings of the table screen's columns, as words: the entry number's,
// then one for each field index.
#pragma once

#include <array>
#include <string>

#include "data/fields.h"

constexpr int COLUMN_COUNT = FIELD_COUNT + 1;

// In UTF-8, taken from the screen's header: 国番号, 国名, 金, … 魅力.
const std::array<std::string, COLUMN_COUNT>& column_headings();
