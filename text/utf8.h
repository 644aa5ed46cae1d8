// UTF-8, strictly: what every reader of UTF-8 text decodes by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// U+FEFF at the start of a text: what spreadsheets write first to say it is UTF-8.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// One character in UTF-8.
void append_utf8(std::string& out, char32_t c);
// Decodes the character at utf8[i], advancing i; false, with i past the bad
// byte, where the bytes are no UTF-8 (overlong forms, surrogates, code points
// beyond U+10FFFF and characters cut short included).
bool next_utf8(std::string_view utf8, std::size_t& i, char32_t& c);
