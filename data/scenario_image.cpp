#include "data/scenario_image.h"

#include <cstring>

scenario_image scenario_tables;
province (&province_table)[ENTRY_COUNT] = scenario_tables.provinces;
daimyo (&daimyo_table)[ENTRY_COUNT] = scenario_tables.daimyos;

std::string image_bytes(const scenario_image& image) { return {reinterpret_cast<const char*>(&image), IMAGE_SIZE}; }

scenario_image image_from(std::string_view bytes) {
    scenario_image image{};
    std::memcpy(&image, bytes.data(), IMAGE_SIZE);
    return image;
}

std::string tables_image() { return image_bytes(scenario_tables); }

void image_to_tables(const char image[IMAGE_SIZE]) { scenario_tables = image_from({image, IMAGE_SIZE}); }
