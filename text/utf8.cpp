/*
 * Encodes and decodes one character at a time, with the decoder refusing whatever is not strict
 * UTF-8.
 */
#include "text/utf8.h"

// Does not check c. U+5965 takes the three-byte branch and becomes E5 A5 A5.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The caller must ensure i < utf8.size(), as the first byte is read unchecked.
bool next_utf8(std::string_view utf8, std::size_t& i, char32_t& c) {
    const auto b = static_cast<unsigned char>(utf8[i++]);
    if (b < 0x80) {
        c = b;
        return true;
    }
    // The sequence's length and the smallest value it may carry.
    std::size_t more = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b <= 0xDF) more = 1, least = 0x80, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) more = 2, least = 0x800, c = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) more = 3, least = 0x10000, c = b & 0x07;
    else return false;
    for (; more > 0; --more, ++i) {
        // On failure i stays at the byte that broke the sequence, so decoding can resume there.
        if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) return false;
        c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    // The bytes E0 80 80 decode to 0, below the least value 0x800, and are refused as overlong.
    return c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}
