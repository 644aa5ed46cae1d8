#include "data/scenario_image.h"

#include <cstring>

std::string tables_image() {
    std::string image(IMAGE_SIZE, '\0');
    std::memcpy(image.data(), province_table, PROVINCE_TABLE_SIZE);
    std::memcpy(image.data() + PROVINCE_TABLE_SIZE, daimyo_table, DAIMYO_TABLE_SIZE);
    return image;
}

void image_to_tables(const char image[IMAGE_SIZE]) {
    std::memcpy(province_table, image, PROVINCE_TABLE_SIZE);
    std::memcpy(daimyo_table, image + PROVINCE_TABLE_SIZE, DAIMYO_TABLE_SIZE);
}
