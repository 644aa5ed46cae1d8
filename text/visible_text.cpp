#include "text/visible_text.h"

#include <cstdio>
#include <cwchar>

#include "text/terminal_locale.h"
#include "text/utf8.h"

namespace {

void append_escaped(std::string& out, unsigned value) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", value);
    out += hex;
}

constexpr bool is_control(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// The size of the character at text[i] in the output charset, with its code
// point in c; 0 where the bytes there form none.
std::size_t char_at(std::string_view text, std::size_t i, bool utf8, char32_t& c) {
    if (utf8) {
        std::size_t next = i;
        return next_utf8(text, next, c) ? next - i : 0;
    }
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
    if (n == 0) return 0;  // a NUL, which no text here holds
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return 0;
    c = static_cast<char32_t>(wc);
    return n;
}

}  // namespace

std::string visible_text(std::string_view text) {
    const bool utf8 = output_is_utf8();
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = char_at(text, i, utf8, c);
        if (n == 0) {
            const auto b = static_cast<unsigned char>(text[i++]);
            if (is_control(b)) append_escaped(out, b);
            else out += static_cast<char>(b);
        } else {
            if (is_control(c)) append_escaped(out, static_cast<unsigned>(c));
            else out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}
