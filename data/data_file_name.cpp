/*
 * Holds the one shared pointer to the data file's name.
 */
#include "data/data_file_name.h"

namespace {

const char* file_name = "rida.ini";

}  // namespace

const char* data_file_name() { return file_name; }
// Keeps the pointer, not a copy: the characters must stay alive for later calls of data_file_name.
void set_data_file_name(const char* name) { file_name = name; }
