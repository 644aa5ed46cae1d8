// Both tables as the data file holds them: one block of 1856 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/tables.h"

constexpr std::size_t IMAGE_SIZE = PROVINCE_TABLE_SIZE + DAIMYO_TABLE_SIZE;  // 1856

// A scenario as a value, laid out as the file holds it. The text commands
// work on one of their own; the table screen on scenario_tables.
struct scenario_image {
    province provinces[ENTRY_COUNT];
    daimyo daimyos[ENTRY_COUNT];
};
static_assert(sizeof(scenario_image) == IMAGE_SIZE && offsetof(scenario_image, daimyos) == PROVINCE_TABLE_SIZE);

// The tables the table screen shows: province_table and daimyo_table are its halves.
extern scenario_image scenario_tables;

// The built-in scenario.
scenario_image built_in_scenario();

// An image's bytes, and the image of the first IMAGE_SIZE bytes of a file
// (which has at least as many).
std::string image_bytes(const scenario_image& image);
scenario_image image_from(std::string_view bytes);

// The same for scenario_tables.
std::string tables_image();
void image_to_tables(const char image[IMAGE_SIZE]);
