#include "data/fields.h"

#include <algorithm>
#include <cstring>

// clang-format off
#define NAME(table, member, longest, col, cells)                                                         \
    {.record = field_record::table, .offset = offsetof(table, member), .kind = field_kind::name, .min = 1, \
     .max = longest, .marker_col = col, .width = cells}
#define NUMBER(table, member, col)                                                                           \
    {.record = field_record::table, .offset = offsetof(table, member), .kind = field_kind::number, .min = 1, \
     .max = 999, .marker_col = col, .width = 4}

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

static unsigned char* field_bytes(int f, int r) {
    const field_def& field = field_table[f];
    auto* record = field.record == field_record::province
                       ? reinterpret_cast<unsigned char*>(&province_table[r])
                       : reinterpret_cast<unsigned char*>(&daimyo_table[r]);
    return record + field.offset;
}

void store_name(int f, int r, std::string_view name) {
    const std::size_t size = std::min(name.size(), NAME_SIZE - 1);
    unsigned char* bytes = field_bytes(f, r);
    std::memcpy(bytes, name.data(), size);
    bytes[size] = 0;
}

void store_number(int f, int r, std::int16_t value) {
    *reinterpret_cast<le16*>(field_bytes(f, r)) = value;
}

std::string_view stored_name(int f, int r) {
    const auto* bytes = reinterpret_cast<const char*>(field_bytes(f, r));
    std::size_t size = 0;
    while (size < NAME_SIZE && bytes[size] != '\0') ++size;
    return {bytes, size};
}

std::int16_t stored_number(int f, int r) { return *reinterpret_cast<const le16*>(field_bytes(f, r)); }

le16 province::*const game_words[GAME_WORD_COUNT] = {&province::word_34, &province::word_36, &province::word_88};

std::string_view stored_links(int r) {
    const char* links = province_table[r].links;
    return {links, strnlen(links, LINKS_SIZE)};
}

void store_links(int r, std::string_view letters) {
    const std::size_t size = std::min(letters.size(), LINKS_SIZE - 1);
    std::memcpy(province_table[r].links, letters.data(), size);
    province_table[r].links[size] = '\0';
}

static std::size_t field_size(int f) { return field_table[f].kind == field_kind::name ? NAME_SIZE : sizeof(le16); }

std::string_view field_image(int f, int r) {
    return {reinterpret_cast<const char*>(field_bytes(f, r)), field_size(f)};
}

void store_field_image(int f, int r, std::string_view bytes) {
    std::memcpy(field_bytes(f, r), bytes.data(), std::min(bytes.size(), field_size(f)));
}
