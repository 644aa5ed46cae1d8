// Code page 932 (Shift_JIS as Japanese PCs use it): the encoding of every text
// the program holds. The terminal and the source files speak other encodings;
// these functions convert at the edges.
#pragma once

#include <string>
#include <string_view>

// Converts fixed UTF-8 text (the program's own strings) to code page 932.
// Aborts on text that has no code page 932 form: that is a fault in the program.
std::string cp932(std::string_view utf8);

// Converts code page 932 bytes to the charset of the current locale, one '?'
// for each byte or character that cannot be shown. On Windows, where the
// console takes Unicode itself, that charset is UTF-8.
std::string cp932_to_locale(std::string_view bytes);
// A file name as the command line gives it, in code page 932 for the screen:
// '?' for each character or byte that code page 932 cannot show.
std::string name_to_cp932(std::string_view name);
// Unicode text in that charset, one '?' for each character it lacks.
std::string unicode_to_locale(std::wstring_view text);
// The same text in Unicode: '?' for each byte that forms no character, a
// newline kept, every other control byte a '?'.
std::wstring cp932_to_unicode(std::string_view bytes);

// Bytes that begin a two-byte character.
constexpr bool is_lead_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
constexpr bool is_trail_byte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// Whether a and then b are the two bytes of one character.
constexpr bool starts_pair(unsigned char a, unsigned char b) { return is_lead_byte(a) && is_trail_byte(b); }
// The size of the character at i of text: two bytes where they pair, else one.
constexpr std::size_t char_size_at(std::string_view text, std::size_t i) {
    if (i + 1 >= text.size()) return 1;
    return starts_pair(static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1])) ? 2 : 1;
}

// The Unicode form of a one- or two-byte character, or 0 where the bytes form none.
wchar_t cp932_to_wide(unsigned char lead, unsigned char trail);
wchar_t cp932_to_wide(unsigned char single);

// The code page 932 form of one typed character: 1 or 2 bytes written to out,
// or 0 where code page 932 has no such character. The usual look-alikes that
// input methods send (U+301C for the wave dash, U+2212 for the minus sign)
// map to the character they stand for.
int wide_to_cp932(wchar_t wc, char out[2]);
