/*
 * Converts names between code page 932 and UTF-8, one character at a time. Going out, a unit with
 * no Unicode form is replaced and the rest goes on; coming in, the first bad character ends the
 * conversion.
 */
#include "data/name_text.h"

#include "text/cp932.h"
#include "text/utf8.h"

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace

std::size_t cp932_char_at(std::string_view bytes, std::size_t i, wchar_t& wc) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A first byte at the very end has no partner and is converted alone.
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
        // Where wchar_t has 16 bits the cast cuts U+1F600 to F600, so anything past FFFF is
        // refused whatever the conversion gave.
        if (n == 0 || c > 0xFFFF) return text_fault::not_encodable;
        bytes.append(out, static_cast<std::size_t>(n));
    }
    return text_fault::none;
}
