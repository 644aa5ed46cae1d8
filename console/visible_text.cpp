/*
 * Copies text byte by byte, replacing control characters with visible escapes that depend on the
 * output charset.
 */
#include "console/visible_text.h"

#include <cstdio>

#include "console/terminal_locale.h"

namespace {

void append_escaped(std::string& out, unsigned value) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", value);
    out += hex;
}

}  // namespace

std::string visible_text(std::string_view text) {
    const bool utf8 = output_is_utf8();
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        // The bytes 0x80 to 0x9F count as controls just after 0xC2, since they also occur inside
        // ordinary UTF-8 characters: C2 9B becomes \x9b, while E3 81 82 passes unchanged.
        if (b < 0x20 || b == 0x7F) {
            append_escaped(out, b);
        } else if (utf8 && b == 0xC2 && next >= 0x80 && next <= 0x9F) {
            append_escaped(out, next);
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}
