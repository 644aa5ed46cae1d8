// Both tables as the data file holds them: one block of 1856 bytes.
#pragma once

#include <cstddef>
#include <string>

#include "data/tables.h"

constexpr std::size_t IMAGE_SIZE = PROVINCE_TABLE_SIZE + DAIMYO_TABLE_SIZE;  // 1856

// The file's bytes for the tables, and the tables from the first IMAGE_SIZE bytes of a file.
std::string tables_image();
void image_to_tables(const char image[IMAGE_SIZE]);
