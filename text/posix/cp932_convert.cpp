/*
 * Converts to and from code page 932 with built-in tables, and file names and output through the C
 * library. find and put_bytes serve both the UTF-8 and the single-character conversions to code
 * page 932. The table conversions do not depend on the locale; convert_name_to_wide and
 * convert_wide_to_output follow LC_CTYPE, which must be set before they are called.
 */
#include "text/cp932_convert.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <optional>

#include "text/cp932_tables.h"
#include "text/utf8.h"

namespace {

// c's form in code page 932, or nothing where it has none.
std::optional<cp932_from_unicode> find(char32_t c) {
    if (c > 0xFFFF) return {};
    // The table holds pair indices sorted by the code point each reads back as, so the comparison
    // goes through cp932_pair_to_unicode.
    const auto pair =
        std::lower_bound(cp932_pairs_by_unicode.begin(), cp932_pairs_by_unicode.end(), c,
                         [](std::uint16_t index, char32_t key) { return cp932_pair_to_unicode[index] < key; });
    if (pair != cp932_pairs_by_unicode.end() && cp932_pair_to_unicode[*pair] == c) {
        return cp932_from_unicode{static_cast<char16_t>(c), cp932_pair_at(*pair)};
    }
    const auto other = std::lower_bound(cp932_other_forms.begin(), cp932_other_forms.end(), c,
                                        [](const cp932_from_unicode& e, char32_t key) { return e.unicode < key; });
    if (other != cp932_other_forms.end() && other->unicode == c) return *other;
    return {};
}

bool passed_over(char32_t c) {
    return std::any_of(cp932_unicode_passed_over.begin(), cp932_unicode_passed_over.end(),
                       [c](const cp932_code_point_range& r) { return c >= r.first && c <= r.last; });
}

// 0x8191 is written as 0x81, then 0x91, with no terminator, so callers need the count.
int put_bytes(const cp932_from_unicode& e, char out[2]) {
    if (e.bytes < 0x100) {
        out[0] = static_cast<char>(e.bytes);
        return 1;
    }
    out[0] = static_cast<char>(e.bytes >> 8);
    out[1] = static_cast<char>(e.bytes & 0xFF);
    return 2;
}

}  // namespace

bool convert_utf8_to_cp932(std::string_view utf8, std::string& out) {
    // On failure out is left with the characters converted up to that point.
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!next_utf8(utf8, i, c)) return false;
        // Skipped before the lookup, since a character without a form fails the whole text.
        if (passed_over(c)) continue;
        const std::optional<cp932_from_unicode> e = find(c);
        if (!e) return false;
        char bytes[2];
        out.append(bytes, put_bytes(*e, bytes));
    }
    return true;
}

wchar_t convert_pair_to_wide(unsigned char lead, unsigned char trail) {
    // The check keeps the index inside the table: a lead of 0x80 would give a row before the
    // first.
    return starts_pair(lead, trail) ? cp932_pair_to_unicode[cp932_pair_index(lead, trail)] : 0;
}

int convert_wide_to_cp932(wchar_t wc, char out[2]) {
    const std::optional<cp932_from_unicode> e = wc < 0 ? std::nullopt : find(static_cast<char32_t>(wc));
    return e ? put_bytes(*e, out) : 0;
}

// The locale's charset, as the terminal shows the names of files.
std::wstring convert_name_to_wide(std::string_view name) {
    std::wstring out;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < name.size();) {
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, name.data() + i, name.size() - i, &state);
        // The error values of mbrtowc, -1 and -2 as size_t, exceed any remaining length, so one
        // comparison catches both. Going on by a single byte lets the next whole character be
        // found.
        if (n == 0 || n > name.size() - i) {  // a NUL, a byte that forms no character, or a character cut off
            state = {};
            out += L'\uFFFD';
            ++i;
            continue;
        }
        out += wc;
        i += n;
    }
    return out;
}

std::string convert_wide_to_output(std::wstring_view text) {
    std::string out;
    for (const wchar_t wc : text) {
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};  // each character from the initial state
        const std::size_t size = std::wcrtomb(buf, wc, &state);
        // wcrtomb writes no terminator, so the size must go with buf.
        out.append(size != static_cast<std::size_t>(-1) ? buf : "?", size != static_cast<std::size_t>(-1) ? size : 1);
    }
    return out;
}
