// File names, and other text, as Windows takes them.
#pragma once

#include <string>
#include <string_view>

// The UTF-16 form of UTF-8 text; a byte that is no UTF-8 becomes U+FFFD.
std::wstring utf8_to_wide(std::string_view utf8);
// The UTF-16 form of a UTF-8 file name.
std::wstring wide_path(const char* name);
