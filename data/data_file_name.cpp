/*
 * Keeps the name as a bare pointer, so the string passed in must outlive its use.
 */
#include "data/data_file_name.h"

namespace {

const char* file_name = DEFAULT_DATA_FILE_NAME;

}  // namespace

const char* data_file_name() { return file_name; }
void set_data_file_name(const char* name) { file_name = name; }
