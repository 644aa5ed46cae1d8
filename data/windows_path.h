// File names as Windows takes them.
#pragma once

#include <string>

// The UTF-16 form of a UTF-8 file name.
std::wstring wide_path(const char* name);
