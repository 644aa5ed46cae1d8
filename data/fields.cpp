#include "data/fields.h"

#include <algorithm>
#include <cstring>

#define PROVINCE_NUMBER(member) \
    {.record = field_record::province, .offset = offsetof(province, member), .kind = field_kind::number, .limit = 999}
#define DAIMYO_NUMBER(member) \
    {.record = field_record::daimyo, .offset = offsetof(daimyo, member), .kind = field_kind::number, .limit = 999}

const field_def field_table[FIELD_COUNT] = {
    {.record = field_record::province, .offset = offsetof(province, name), .kind = field_kind::name, .limit = 8},
    PROVINCE_NUMBER(gold),
    PROVINCE_NUMBER(rice),
    PROVINCE_NUMBER(town),
    PROVINCE_NUMBER(kokudaka),
    PROVINCE_NUMBER(loyalty),
    PROVINCE_NUMBER(troops),
    PROVINCE_NUMBER(training),
    {.record = field_record::daimyo, .offset = offsetof(daimyo, name), .kind = field_kind::name, .limit = 11},
    DAIMYO_NUMBER(politics),
    DAIMYO_NUMBER(combat),
    DAIMYO_NUMBER(charisma),
};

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
