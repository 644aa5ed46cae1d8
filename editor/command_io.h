// What the commands that work without the table screen share: their inputs,
// the data file, and lines in the locale's encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "data/file_outcome.h"
#include "data/file_read.h"
#include "data/scenario_image.h"

// Reads at most limit bytes of the regular file name, or of standard input
// for "-": done, or cannot_read.
file_outcome read_input(const char* name, std::string& contents, std::size_t limit);

// Reads image from the data file name ("-" for standard input): done, or
// why not: it cannot be read, or is shorter than an image.
file_outcome read_image(const char* name, scenario_image& image);
// The same for the file name was looked up as; size gets the whole file's size.
file_outcome read_image(const char* name, found_file& file, scenario_image& image, std::uint64_t& size);

// Reads standard input to its end, keeping nothing: how many bytes it held
// (past what was read before), or as many as could be read.
std::uint64_t rest_of_standard_input();

// How much of a data file the commands that keep what follows its tables read.
constexpr std::size_t WHOLE_FILE_LIMIT = 1 << 20;
// Reads the whole data file name ("-" for standard input), or the one it was
// looked up as: the tables and what follows them. Done, or why not: it cannot
// be read, is shorter than an image or longer than WHOLE_FILE_LIMIT.
file_outcome read_whole_file(const char* name, std::string& bytes);
file_outcome read_whole_file(const char* name, found_file& file, std::string& bytes);

// Says on standard error what went wrong, and gives the exit status for it.
int refuse(const file_outcome& outcome, int status = 1);
// The same for the data file that the command line named for the table
// screen, which first says on standard output what it always has there.
int refuse_load(const file_outcome& outcome);

// Writes prefix (already in the locale's encoding, such as a file name from
// the command line), then the UTF-8 text converted, then a newline; every
// control character in either shown as visible_text shows it.
void print_line(std::FILE* out, std::string_view prefix, std::string_view utf8);

// Writes bytes to standard output unchanged, flushed; false where they could
// not all be written.
bool write_to_stdout(std::string_view bytes);

// Prints how the command is used and returns the exit status for it.
int usage_error(const char* synopsis);
