// The conversions each system provides for code page 932, under the shared
// rules of text/cp932.cpp: on Linux tables made from iconv when the program
// is built (text/cp932_tables.h), on Windows the code page functions.
#pragma once

#include <string>
#include <string_view>

// Converts UTF-8 text to code page 932; false when any of it has no form there.
bool convert_utf8_to_cp932(std::string_view utf8, std::string& out);
// The Unicode form of a two-byte character, or 0 where the pair forms none.
wchar_t convert_pair_to_wide(unsigned char lead, unsigned char trail);
// The code page 932 form of one character: 1 or 2 bytes, or 0 where it has none.
int convert_wide_to_cp932(wchar_t wc, char out[2]);
// A file name as the command line gives it, in Unicode: U+FFFD for a byte
// that forms no character.
std::wstring convert_name_to_wide(std::string_view name);
// The text in the charset text leaves the program in, one '?' for each
// character that charset lacks.
std::string convert_wide_to_output(std::wstring_view text);
