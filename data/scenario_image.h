// Both tables as the data file holds them: one block of 1856 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/tables.h"

constexpr std::size_t IMAGE_SIZE = PROVINCE_TABLE_SIZE + DAIMYO_TABLE_SIZE;  // 1856

// A scenario as a value, laid out as the file holds it. The text commands
// work on one of their own; the table screen on province_table and daimyo_table.
struct scenario_image {
    province provinces[ENTRY_COUNT];
    daimyo daimyos[ENTRY_COUNT];
};
static_assert(sizeof(scenario_image) == IMAGE_SIZE && offsetof(scenario_image, daimyos) == PROVINCE_TABLE_SIZE);

// Where a scenario's two tables lie, to read or to change them: an image's,
// or the table screen's own (shown_tables()).
struct scenario_ref {
    province* provinces;
    daimyo* daimyos;
    scenario_ref(province* p, daimyo* d) : provinces(p), daimyos(d) {}
    scenario_ref(scenario_image& image) : provinces(image.provinces), daimyos(image.daimyos) {}
};
struct scenario_view {
    const province* provinces;
    const daimyo* daimyos;
    scenario_view(const province* p, const daimyo* d) : provinces(p), daimyos(d) {}
    scenario_view(const scenario_image& image) : provinces(image.provinces), daimyos(image.daimyos) {}
    scenario_view(scenario_ref tables) : provinces(tables.provinces), daimyos(tables.daimyos) {}
};
scenario_ref shown_tables();

// The built-in scenario.
scenario_image built_in_scenario();

// An image's bytes, and the image of the first IMAGE_SIZE bytes of a file
// (which has at least as many).
std::string image_bytes(const scenario_image& image);
scenario_image image_from(std::string_view bytes);

// The same for the table screen's tables: their bytes, their image as a
// value, and both put in place from an image.
std::string tables_image();
scenario_image tables_scenario();
void image_to_tables(const char image[IMAGE_SIZE]);
void set_tables(const scenario_image& image);
// Whether the tables hold image, byte for byte; and their bytes copied into
// bytes. Both are safe in a signal handler: they only read and copy memory.
bool tables_hold(const scenario_image& image);
void copy_tables(char (&bytes)[IMAGE_SIZE]);
