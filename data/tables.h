// The two scenario tables. Their memory layout is the data file's layout,
// so every record is byte-packed and every number is a little-endian word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int ENTRY_COUNT = 16;
constexpr std::size_t NAME_SIZE = 20;

// A 16-bit signed word stored low byte first, whatever the host's byte order.
struct le16 {
    std::uint8_t lo, hi;

    constexpr operator std::int16_t() const {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
    }
    constexpr le16& operator=(std::int16_t value) {
        const auto bits = static_cast<std::uint16_t>(value);
        lo = static_cast<std::uint8_t>(bits);
        hi = static_cast<std::uint8_t>(bits >> 8);
        return *this;
    }
};

struct province {
    char name[NAME_SIZE];
    le16 gold, rice, town, kokudaka, loyalty, troops, training;
    le16 word_34, word_36;  // the game's own values, carried through unchanged
    char links[50];         // neighbours as capital letters, 'A' = entry 0
    le16 word_88;
};

struct daimyo {
    char name[NAME_SIZE];  // family name, one ASCII space, given name
    le16 politics, combat, charisma;
};

static_assert(sizeof(le16) == 2 && alignof(le16) == 1);
static_assert(sizeof(province) == 90 && alignof(province) == 1);
static_assert(sizeof(daimyo) == 26 && alignof(daimyo) == 1);
static_assert(offsetof(province, gold) == 20 && offsetof(province, training) == 32);
static_assert(offsetof(province, word_34) == 34 && offsetof(province, word_36) == 36);
static_assert(offsetof(province, links) == 38 && offsetof(province, word_88) == 88);
static_assert(offsetof(daimyo, politics) == 20 && offsetof(daimyo, charisma) == 24);

// The tables the table screen shows and edits.
extern province province_table[ENTRY_COUNT];
extern daimyo daimyo_table[ENTRY_COUNT];

constexpr std::size_t PROVINCE_TABLE_SIZE = sizeof(province) * ENTRY_COUNT;  // 1440
constexpr std::size_t DAIMYO_TABLE_SIZE = sizeof(daimyo) * ENTRY_COUNT;      // 416

// Fills both tables with the built-in scenario.
void set_default_tables();
