#include "text/cp932.h"

#include <cstdio>
#include <cstdlib>

#include "text/cp932_convert.h"

namespace {

struct look_alike {
    wchar_t sent, meant;
};

// Characters that input methods send for one that code page 932 holds under
// another code point.
constexpr look_alike look_alikes[] = {
    {0x301C, 0xFF5E},  // wave dash
    {0x2212, 0xFF0D},  // minus sign
    {0x2016, 0x2225},  // double vertical line
    {0x2014, 0x2015},  // em dash
    {0x00A2, 0xFFE0},  // cent sign
    {0x00A3, 0xFFE1},  // pound sign
    {0x00AC, 0xFFE2},  // not sign
    {0x00A5, L'\\'},   // yen sign: a Japanese PC shows 0x5C as one
    {0x203E, L'~'},    // overline: a Japanese PC shows 0x7E as one
};

wchar_t meant(wchar_t wc) {
    for (const look_alike& l : look_alikes) {
        if (l.sent == wc) return l.meant;
    }
    return wc;
}

}  // namespace

std::string cp932(std::string_view utf8) {
    std::string out;
    if (!convert_utf8_to_cp932(utf8, out)) {
        std::fprintf(stderr, "zerariri: text without a code page 932 form: %.*s\n", static_cast<int>(utf8.size()),
                     utf8.data());
        std::abort();
    }
    return out;
}

wchar_t cp932_to_wide(unsigned char lead, unsigned char trail) {
    if (!is_lead_byte(lead) || !is_trail_byte(trail)) return 0;
    return convert_pair_to_wide(lead, trail);
}

wchar_t cp932_to_wide(unsigned char single) {
    if (single >= 0x20 && single <= 0x7E) return single;
    if (single >= 0xA1 && single <= 0xDF) return 0xFF61 + (single - 0xA1);  // half-width katakana
    return 0;
}

int wide_to_cp932(wchar_t wc, char out[2]) {
    if (wc == 0) return 0;
    const int n = convert_wide_to_cp932(meant(wc), out);
    // Windows gives 0x80, 0xA0 and 0xFD to 0xFF characters of their own, which
    // a PC screen does not show; a control character is no text either.
    if (n == 1 && cp932_to_wide(static_cast<unsigned char>(out[0])) == 0) return 0;
    return n;
}

std::wstring cp932_to_unicode(std::string_view bytes) {
    std::wstring out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        wchar_t wc = 0;
        if (b == '\n') {
            wc = L'\n';
        } else if (is_lead_byte(b) && i + 1 < bytes.size() &&
                   (wc = cp932_to_wide(b, static_cast<unsigned char>(bytes[i + 1]))) != 0) {
            ++i;
        } else {
            wc = cp932_to_wide(b);
        }
        out += wc != 0 ? wc : L'?';
    }
    return out;
}

std::string name_to_cp932(std::string_view name) {
    std::string out;
    for (const wchar_t wc : convert_name_to_wide(name)) {
        char bytes[2];
        const int n = wide_to_cp932(wc, bytes);
        out.append(n > 0 ? bytes : "?", n > 0 ? n : 1);
    }
    return out;
}

std::string cp932_to_locale(std::string_view bytes) { return unicode_to_locale(cp932_to_unicode(bytes)); }

std::string unicode_to_locale(std::wstring_view text) { return convert_wide_to_output(text); }
