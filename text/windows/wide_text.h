// Text as Windows takes it: UTF-16.
#pragma once

#include <string>
#include <string_view>

// The UTF-16 form of UTF-8 text; a byte that is no UTF-8 becomes U+FFFD.
std::wstring utf8_to_wide(std::string_view utf8);
// The UTF-8 form of UTF-16 text; half of a surrogate pair alone becomes U+FFFD.
std::string wide_to_utf8(std::wstring_view wide);
