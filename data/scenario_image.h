// Both tables as the data file holds them: one block of 1856 bytes.
#pragma once

#include <cstddef>

#include "data/tables.h"

constexpr std::size_t IMAGE_SIZE = PROVINCE_TABLE_SIZE + DAIMYO_TABLE_SIZE;  // 1856

void tables_to_image(char image[IMAGE_SIZE]);
void image_to_tables(const char image[IMAGE_SIZE]);
