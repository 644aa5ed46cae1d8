/*
 * Reaches the tables' fields by number. field_table gives each field its record, byte offset,
 * limits and place on the screen; field_bytes turns a field and an entry number into an address,
 * and the name, number and image accessors read or write there. The links are reached by member
 * instead. No index is checked, so callers must pass a valid field, 0 to 11, and a valid entry.
 */
#include "data/fields.h"

#include <algorithm>
#include <cstring>

// clang-format off
#define NAME(table, member, longest, col, cells)                                                         \
    {.record = field_record::table, .offset = offsetof(table, member), .kind = field_kind::name, .min = 1, \
     .max = longest, .marker_col = col, .width = cells}
// Every number shares the range 1 to 999 and a width of 4: one column for the marker and three for
// the digits.
#define NUMBER(table, member, col)                                                                           \
    {.record = field_record::table, .offset = offsetof(table, member), .kind = field_kind::number, .min = 1, \
     .max = 999, .marker_col = col, .width = 4}

// A row's position here is the field number passed as f. One blank column lies between cells
// within a record and between the two records: the province name covers columns 8 to 16, and gold
// begins at 18.
const field_def field_table[FIELD_COUNT] = {
    NAME(province, name, 8, 8, 9),
    NUMBER(province, gold, 18),
    NUMBER(province, rice, 23),
    NUMBER(province, town, 28),
    NUMBER(province, kokudaka, 33),
    NUMBER(province, loyalty, 38),
    NUMBER(province, troops, 43),
    NUMBER(province, training, 48),
    NAME(daimyo, name, 11, 53, 12),
    NUMBER(daimyo, politics, 66),
    NUMBER(daimyo, combat, 71),
    NUMBER(daimyo, charisma, 76),
};
// clang-format on

static const unsigned char* field_bytes(int f, int r, scenario_view image) {
    const field_def& field = field_table[f];
    const auto* record = field.record == field_record::province
                             ? reinterpret_cast<const unsigned char*>(&image.provinces[r])
                             : reinterpret_cast<const unsigned char*>(&image.daimyos[r]);
    return record + field.offset;
}

// Finds the address through the read-only overload, so that the offset arithmetic exists once. The
// const taken off again is the one the view added.
static unsigned char* field_bytes(int f, int r, scenario_ref image) {
    return const_cast<unsigned char*>(field_bytes(f, r, scenario_view(image)));
}

void store_name(int f, int r, std::string_view name, scenario_ref image) {
    // Leaves room for the terminator, and keeps an overlong name from running into the next
    // member.
    const std::size_t size = std::min(name.size(), NAME_SIZE - 1);
    unsigned char* bytes = field_bytes(f, r, image);
    std::memcpy(bytes, name.data(), size);
    bytes[size] = 0;
}

void store_number(int f, int r, std::int16_t value, scenario_ref image) {
    *reinterpret_cast<le16*>(field_bytes(f, r, image)) = value;
}

std::string_view stored_name(int f, int r, scenario_view image) {
    const auto* bytes = reinterpret_cast<const char*>(field_bytes(f, r, image));
    std::size_t size = 0;
    while (size < NAME_SIZE && bytes[size] != '\0') ++size;
    // The view points into the image itself: it shows later changes to the field and must not
    // outlive the image.
    return {bytes, size};
}

// The field's kind is not checked: for a name field this would read the first two bytes of the
// name as a number.
std::int16_t stored_number(int f, int r, scenario_view image) {
    return *reinterpret_cast<const le16*>(field_bytes(f, r, image));
}

le16 province::*const game_words[GAME_WORD_COUNT] = {&province::word_34, &province::word_36, &province::word_88};

std::string_view stored_links(int r, scenario_view image) {
    const char* links = image.provinces[r].links;
    return {links, strnlen(links, LINKS_SIZE)};
}

void store_links(int r, std::string_view letters, scenario_ref image) {
    const std::size_t size = std::min(letters.size(), LINKS_SIZE - 1);
    std::memcpy(image.provinces[r].links, letters.data(), size);
    image.provinces[r].links[size] = '\0';
}

static std::size_t field_size(int f) { return field_table[f].kind == field_kind::name ? NAME_SIZE : sizeof(le16); }

std::string_view field_image(int f, int r, scenario_view image) {
    return {reinterpret_cast<const char*>(field_bytes(f, r, image)), field_size(f)};
}

void store_field_image(int f, int r, std::string_view bytes, scenario_ref image) {
    // Bytes beyond the field's size are dropped; where fewer are given, the rest of the field
    // keeps what it held.
    std::memcpy(field_bytes(f, r, image), bytes.data(), std::min(bytes.size(), field_size(f)));
}
