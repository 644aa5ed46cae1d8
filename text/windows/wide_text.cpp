/*
 * Each direction converts in a single call: the string is sized for the worst case, then trimmed
 * to the count Windows returns.
 */
#include "text/windows/wide_text.h"

#include <windows.h>

std::wstring utf8_to_wide(std::string_view utf8) {
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(size, L'\0');  // never more units than bytes
    // The API fails on a zero length, so empty text skips the call.
    wide.resize(size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size));
    return wide;
}

std::string wide_to_utf8(std::wstring_view wide) {
    const int size = static_cast<int>(wide.size());
    std::string utf8(size * 3, '\0');  // never more than three bytes a unit
    utf8.resize(
        size == 0 ? 0 : WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), size * 3, nullptr, nullptr));
    return utf8;
}
