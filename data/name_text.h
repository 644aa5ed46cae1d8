// A name as text for people and tools: its code page 932 bytes as UTF-8, and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The character that starts at bytes[i]: its size (1 or 2) and, in wc, its
// Unicode form, or 0 where the bytes form no character. A first byte of a
// two-byte character and a second byte that may follow it are one unit even
// where code page 932 assigns them nothing, as the screen shows them.
std::size_t cp932_char_at(std::string_view bytes, std::size_t i, wchar_t& wc);

// The name in UTF-8. Each unit that is no character, a control byte included,
// becomes U+FFFD, which no name can hold, so such text never stores by mistake.
std::string name_to_utf8(std::string_view bytes);

enum class text_fault { none, not_utf8, not_encodable };

// UTF-8 text as code page 932 bytes, each character as typing it gives it.
text_fault utf8_to_name(std::string_view utf8, std::string& bytes);
