// The twelve editable fields, numbered left to right as the table screen shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/scenario_image.h"
#include "data/tables.h"

constexpr int FIELD_COUNT = 12;

enum class field_record { province, daimyo };
enum class field_kind { name, number };

struct field_def {
    field_record record;
    std::size_t offset;  // within the record
    field_kind kind;
    int min, max;    // a name's length in bytes, or a number's value, that cell entry takes
    int marker_col;  // the screen column of the '>' on the selected field: its cell's first
    int width;       // the columns of its cell in a table row
};

extern const field_def field_table[FIELD_COUNT];

// Each accessor works on the tables the table screen shows, or on the image given.

// Stores into field f of entry r. A name is copied with its terminator only:
// the bytes behind it in the 20-byte field keep what they held, and are saved.
// The caller has checked the name's length against the field's max.
void store_name(int f, int r, std::string_view name, scenario_ref image = shown_tables());
void store_number(int f, int r, std::int16_t value, scenario_ref image = shown_tables());

// What field f of entry r holds: a name up to its terminator, or all 20 bytes
// where it has none; a number as stored.
std::string_view stored_name(int f, int r, scenario_view image = shown_tables());
std::int16_t stored_number(int f, int r, scenario_view image = shown_tables());

// The fields the table screen never shows, which the text commands carry: the
// links, and the game's own values in the order of the record.
constexpr std::size_t LINKS_SIZE = sizeof province::links;
constexpr int GAME_WORD_COUNT = 3;
extern le16 province::*const game_words[GAME_WORD_COUNT];  // word_34, word_36, word_88

// Entry r's links up to their terminator, or all 50 bytes where they have none;
// and storing letters there, with a terminator, the bytes behind it kept as a
// name's are. The caller has checked that they fit.
std::string_view stored_links(int r, scenario_view image = shown_tables());
void store_links(int r, std::string_view letters, scenario_ref image = shown_tables());
// Every byte of field f of entry r: a name's 20, a number's 2. Stored back,
// they put the field exactly as it was, the bytes behind a name's terminator too.
std::string_view field_image(int f, int r, scenario_view image = shown_tables());
void store_field_image(int f, int r, std::string_view bytes, scenario_ref image = shown_tables());
