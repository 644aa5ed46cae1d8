// What the data file's tests write and expect: file contents, images and the
// save messages, in UTF-8.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "data/scenario_image.h"

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// Bytes unlike the defaults everywhere, the hidden fields and the bytes behind
// the name terminators included.
std::string patterned_image(std::size_t size = IMAGE_SIZE);
// Both tables as they are now, as the file holds them.
std::string table_bytes();
std::set<std::string> names_in(const std::filesystem::path& dir);

extern const std::string QUESTION, SAVED, CANNOT_OPEN, CANNOT_WRITE;
