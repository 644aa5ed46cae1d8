/*
 * Holds the table screen's two tables and copies them to and from images and plain bytes. Memory
 * is copied as it stands, unconverted and unchecked, provinces first and daimyos right after.
 */
#include "data/scenario_image.h"

#include <cstring>

province province_table[ENTRY_COUNT];
daimyo daimyo_table[ENTRY_COUNT];

scenario_ref shown_tables() { return {province_table, daimyo_table}; }

std::string image_bytes(const scenario_image& image) { return {reinterpret_cast<const char*>(&image), IMAGE_SIZE}; }

scenario_image image_from(std::string_view bytes) {
    scenario_image image{};
    // Copies IMAGE_SIZE bytes whatever the view's length, so the caller must have checked it;
    // bytes beyond are ignored.
    std::memcpy(&image, bytes.data(), IMAGE_SIZE);
    return image;
}

std::string tables_image() { return image_bytes(tables_scenario()); }

scenario_image tables_scenario() {
    // Needs no initial value: the two copies fill it whole, its size being their sum.
    scenario_image image;
    std::memcpy(image.provinces, province_table, PROVINCE_TABLE_SIZE);
    std::memcpy(image.daimyos, daimyo_table, DAIMYO_TABLE_SIZE);
    return image;
}

// The length is passed along because an image can contain zero bytes.
void image_to_tables(const char image[IMAGE_SIZE]) { set_tables(image_from({image, IMAGE_SIZE})); }

void set_tables(const scenario_image& image) {
    std::memcpy(province_table, image.provinces, PROVINCE_TABLE_SIZE);
    std::memcpy(daimyo_table, image.daimyos, DAIMYO_TABLE_SIZE);
}

bool tables_hold(const scenario_image& image) {
    return std::memcmp(province_table, image.provinces, PROVINCE_TABLE_SIZE) == 0 &&
           std::memcmp(daimyo_table, image.daimyos, DAIMYO_TABLE_SIZE) == 0;
}

void copy_tables(char (&bytes)[IMAGE_SIZE]) {
    std::memcpy(bytes, province_table, PROVINCE_TABLE_SIZE);
    std::memcpy(bytes + PROVINCE_TABLE_SIZE, daimyo_table, DAIMYO_TABLE_SIZE);
}
