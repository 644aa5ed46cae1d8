/*
 * Converts through the Windows code page functions, with UTF-16 as the step between UTF-8 and code
 * page 932. Their zero result means failure, and they also reject empty input, so empty text is
 * handled apart.
 */
#include "text/cp932_convert.h"

#include <windows.h>

namespace {

constexpr UINT CP932 = 932;

std::wstring from_utf8(std::string_view utf8, bool& ok) {
    std::wstring wide(utf8.size(), L'\0');  // never more units than bytes
    const int n = utf8.empty()
                      ? 0
                      : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                            wide.data(), static_cast<int>(wide.size()));
    // Tells empty text, which is valid, from a failed conversion; both leave wide empty.
    ok = utf8.empty() || n > 0;
    wide.resize(n);
    return wide;
}

}  // namespace

bool convert_utf8_to_cp932(std::string_view utf8, std::string& out) {
    bool ok = false;
    const std::wstring wide = from_utf8(utf8, ok);
    // Two bytes for each UTF-16 unit are enough, as code page 932 has no longer characters.
    out.assign(wide.size() * 2, '\0');
    if (!ok || wide.empty()) {
        out.clear();
        return ok;
    }
    // Set when a character had no form and a default was written instead. Together with
    // WC_NO_BEST_FIT_CHARS, which forbids merely similar characters, it makes such text fail
    // rather than change silently.
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                      out.data(), static_cast<int>(out.size()), nullptr, &used_default);
    out.resize(n > 0 ? n : 0);
    return n > 0 && !used_default;
}

wchar_t convert_pair_to_wide(unsigned char lead, unsigned char trail) {
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t wc = 0;
    // There is room for one unit only, so any other result counts as no character.
    return MultiByteToWideChar(CP932, MB_ERR_INVALID_CHARS, in, 2, &wc, 1) == 1 ? wc : 0;
}

int convert_wide_to_cp932(wchar_t wc, char out[2]) {
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(CP932, WC_NO_BEST_FIT_CHARS, &wc, 1, out, 2, nullptr, &used_default);
    return n > 0 && !used_default ? n : 0;
}

// File names are UTF-8 throughout the program, as Windows takes them.
std::wstring convert_name_to_wide(std::string_view name) {
    std::wstring wide(name.size(), L'\0');
    // Without MB_ERR_INVALID_CHARS a bad byte becomes U+FFFD and the rest of the name survives.
    const int n = name.empty() ? 0
                               : MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()),
                                                     wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? n : 0);
    return wide;
}

std::string convert_wide_to_output(std::wstring_view text) {
    std::string out;
    for (const wchar_t wc : text) {
        // One UTF-16 unit takes at most three bytes in UTF-8.
        char buf[4];
        // A lone half of a surrogate pair has no UTF-8 form.
        const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, &wc, 1, buf, sizeof buf, nullptr, nullptr);
        out.append(n > 0 ? buf : "?", n > 0 ? n : 1);
    }
    return out;
}
