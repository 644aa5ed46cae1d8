// What the tests of the data file and the text commands write and expect: file
// contents, images and the save messages, in UTF-8.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "console/scripted_backend.h"
#include "data/scenario_image.h"
#include "editor/editor_state.h"

std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// Bytes unlike the defaults everywhere, the hidden fields and the bytes behind
// the name terminators included.
std::string patterned_image(std::size_t size = IMAGE_SIZE);
std::set<std::string> names_in(const std::filesystem::path& dir);
// Writes bytes as rida.ini and loads it into file as /l does, what the load
// prints put aside: whether it loaded.
bool load_written(std::string_view bytes, table_file& file);

// save_data() of editor on the screen of keys, laid out as the table screen lays it out.
void save_with(scripted_backend& keys, editor_state& editor);
// The start of a 25-row screen's prompt row as UTF-8, as many bytes of it as
// the expected text has.
std::string prompt_start(const std::string& expected);

// The data file of file named, for as long as the object lives; then rida.ini again.
struct named_data_file {
    named_data_file(table_file& file, const std::string& name);
    ~named_data_file();
    named_data_file(const named_data_file&) = delete;
    named_data_file& operator=(const named_data_file&) = delete;
    table_file& file;
    std::string name;
};
// Saves to a file of that name (UTF-8) that exists, answering 1; expects the
// question on the prompt row, and the messages and the blank after them to
// cover it whole.
void expect_save_asking(const std::string& name, const std::string& question);

extern const std::string QUESTION, NOT_LOADED_QUESTION, SAVED, CANNOT_OPEN, CANNOT_WRITE, NOT_SYNCED;
