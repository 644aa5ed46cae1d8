// What the tests of the data file and the text commands write and expect: file
// contents, images and the save messages, in UTF-8.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "console/scripted_backend.h"
#include "data/scenario_image.h"

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// Bytes unlike the defaults everywhere, the hidden fields and the bytes behind
// the name terminators included.
std::string patterned_image(std::size_t size = IMAGE_SIZE);
std::set<std::string> names_in(const std::filesystem::path& dir);

// save_data() on the screen of keys, laid out as the table screen lays it out.
void save_with(scripted_backend& keys);
// The start of a 25-row screen's prompt row as UTF-8, as many bytes of it as
// the expected text has.
std::string prompt_start(const std::string& expected);

extern const std::string QUESTION, SAVED, CANNOT_OPEN, CANNOT_WRITE, NOT_SYNCED;
