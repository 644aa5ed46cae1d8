#include "data/csv_encoding.h"

#include <algorithm>

#include "data/csv.h"
#include "data/name_text.h"
#include "text/utf8.h"

namespace {

// The line of the first byte that is no UTF-8, or 0 where there is none.
int first_non_utf8_line(std::string_view bytes) {
    int line = 1;
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t n = line_end_at(bytes, i)) {
            i += n;
            ++line;
            continue;
        }
        char32_t c = 0;
        if (!next_utf8(bytes, i, c)) return line;
    }
    return 0;
}

// The text as UTF-8, or the line of the first byte that is no character of
// code page 932.
int cp932_to_utf8(std::string_view bytes, std::string& utf8) {
    int line = 1;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (const std::size_t n = line_end_at(bytes, i)) {
            utf8.append(bytes.substr(i, n));
            i += n;
            ++line;
            continue;
        }
        if (b < 0x80) {  // ASCII and control bytes
            utf8 += bytes[i++];
            continue;
        }
        wchar_t wc = 0;
        i += cp932_char_at(bytes, i, wc);
        if (wc == 0) return line;
        append_utf8(utf8, static_cast<char32_t>(wc));
    }
    return 0;
}

}  // namespace

decoded_csv decode_csv(std::string_view bytes) {
    decoded_csv out;
    const int utf8_fault = first_non_utf8_line(bytes);
    if (utf8_fault == 0) {
        out.utf8 = bytes;
        return out;
    }
    if (bytes.starts_with(BYTE_ORDER_MARK)) {
        out.encoding = csv_encoding::neither;
        out.bad_line = utf8_fault;
        return out;
    }
    const int cp932_fault = cp932_to_utf8(bytes, out.utf8);
    if (cp932_fault == 0) {
        out.encoding = csv_encoding::cp932;
        return out;
    }
    // Up to the line before, the text could still have been one or the other.
    out = {csv_encoding::neither, "", std::max(utf8_fault, cp932_fault)};
    return out;
}
