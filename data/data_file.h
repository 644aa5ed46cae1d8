// The data file "rida.ini": a raw image of both tables, 1856 bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "data/file_write.h"

// The data file the editor loads with /l and saves to: "rida.ini" in the
// current directory, unless the command line named another.
const char* data_file_name();
void set_data_file_name(const char* name);

// Fills both tables from the file. On failure it has written its message to
// standard output and returns false.
bool load_data();
// The same for the file name as read gives it, with the message on out.
bool load_image(const char* name, bool (*read)(const char* name, std::string& contents, std::size_t limit),
                std::FILE* out);
// Writes both tables to the file, asking first before an existing one is
// replaced, and reports the outcome on the console's message row. Where
// another program changed the file since it was loaded or saved, the question
// says so instead, and No leaves that program's file. shown runs once the
// outcome is on the screen, before it is held there.
void save_data(void (*shown)() = nullptr);
// What blanks the question and the messages of save_data from the prompt
// row's start: 19 ideographic spaces, more for a long file name or a longer
// question.
std::string save_blank();
// How the last save ended (written, or why not), for as long as the tables
// are as it left them; nullptr before the first save and once they change.
const write_outcome* last_save_outcome();

// What a failed load says, in the locale's encoding, without a newline: the
// file cannot be opened (name as given), or it is shorter than the image.
std::string cannot_read_line(const char* name);
std::string short_file_line();
