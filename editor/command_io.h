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
#include "data/file_write.h"
#include "data/scenario_image.h"

// How much any command reads of a file or a pipe, data file or CSV alike:
// a thousand times what sixteen rows need, and far more than the tables.
constexpr std::size_t INPUT_LIMIT = 1 << 20;

// Reads the whole of name: a regular file, a pipe (a FIFO, a process
// substitution), or standard input for "-". Done, cannot_read, or too_long
// where it holds more than INPUT_LIMIT bytes, of which contents then holds
// the first INPUT_LIMIT.
file_outcome read_input(const char* name, std::string& contents);

// Reads image from the data file name as read_input does: done, or why not:
// it cannot be read, is shorter than an image or too long.
file_outcome read_image(const char* name, scenario_image& image);
// The first IMAGE_SIZE bytes of the file name was looked up as; size gets
// the whole file's size.
file_outcome read_image(const char* name, found_file& file, scenario_image& image, std::uint64_t& size);

// The image at the start of standard input, reading no further.
file_outcome read_image_of_standard_input(scenario_image& image);
// Reads standard input to its end, keeping nothing: how many bytes it held
// (past what was read before), or as many as could be read.
std::uint64_t rest_of_standard_input();

// Reads the whole data file name as read_input does, or the one it was looked
// up as: the tables and what follows them. Done, or why not: it cannot be
// read, is shorter than an image or longer than INPUT_LIMIT.
file_outcome read_whole_file(const char* name, std::string& bytes);
file_outcome read_whole_file(const char* name, found_file& file, std::string& bytes);

// What a command read of a file it saves later (its first bytes, or all of
// them, and the whole size), to compare with what the file holds then.
file_stamp stamp_of_read(std::string_view bytes, std::uint64_t size);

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
