#include "data/scenario_image.h"

#include <cstring>

void tables_to_image(char image[IMAGE_SIZE]) {
    std::memcpy(image, province_table, PROVINCE_TABLE_SIZE);
    std::memcpy(image + PROVINCE_TABLE_SIZE, daimyo_table, DAIMYO_TABLE_SIZE);
}

void image_to_tables(const char image[IMAGE_SIZE]) {
    std::memcpy(province_table, image, PROVINCE_TABLE_SIZE);
    std::memcpy(daimyo_table, image + PROVINCE_TABLE_SIZE, DAIMYO_TABLE_SIZE);
}
