// The data file "rida.ini": a raw image of both tables, 1856 bytes.
#pragma once

#include <string>

#include "data/file_write.h"
#include "data/scenario_image.h"

// The data file the editor loads with /l and saves to: "rida.ini" in the
// current directory, unless the command line named another.
const char* data_file_name();
void set_data_file_name(const char* name);

// Fills both tables from the file. On failure it has written its message to
// standard output (the name and "を読めません", or "ファイルを読めません。"),
// and the file's name and the reason to standard error as every command
// says them, and returns false; the tables are as they were.
bool load_data();
// Whether name holds what load_data would open as the data file: a regular
// file, or one that cannot be looked at (a file that may not be read, a link
// that may not be followed), which the load then refuses with its reason.
// Not where nothing has that name, nor where it is no regular file.
bool names_data_file(const char* name);
// The table screen's load: reads the whole image of the data file, or gives
// the message row's text (code page 932) saying why there is none.
bool read_data_file(scenario_image& image, std::string& why_not);
// Puts image into the tables as the data file's: where the table comes from.
void use_data_file_image(const scenario_image& image);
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
