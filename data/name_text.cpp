#include "data/name_text.h"

#include "console/cp932.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace

std::size_t cp932_char_at(std::string_view bytes, std::size_t i, wchar_t& wc) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i + 1 < bytes.size() && starts_pair(b, static_cast<unsigned char>(bytes[i + 1]))) {
        wc = cp932_to_wide(b, static_cast<unsigned char>(bytes[i + 1]));
        return 2;
    }
    wc = cp932_to_wide(b);
    return 1;
}

std::string name_to_utf8(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        wchar_t wc = 0;
        i += cp932_char_at(bytes, i, wc);
        append_utf8(out, wc == 0 ? REPLACEMENT : static_cast<char32_t>(wc));
    }
    return out;
}

text_fault utf8_to_name(std::string_view utf8, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!next_utf8(utf8, i, c)) return text_fault::not_utf8;
        char out[2];
        // Control characters keep their byte: the entry rules refuse them by name.
        const int n = c < 0x20 || c == 0x7F ? (out[0] = static_cast<char>(c), 1)
                                            : wide_to_cp932(static_cast<wchar_t>(c), out);
        if (n == 0 || c > 0xFFFF) return text_fault::not_encodable;
        bytes.append(out, static_cast<std::size_t>(n));
    }
    return text_fault::none;
}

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
        if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) return false;
        c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    return c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}
