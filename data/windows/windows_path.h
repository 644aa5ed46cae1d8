// File names as Windows takes them.
#pragma once

#include <string>

// The UTF-16 form of a UTF-8 file name; one whose full path is MAX_PATH or
// longer as that full path in the \\?\ form, which has no such limit.
std::wstring wide_path(const char* name);
