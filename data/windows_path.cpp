/*
 * Converts UTF-8 to UTF-16 in one call.
 */
#include "data/windows_path.h"

#include <windows.h>

std::wstring utf8_to_wide(std::string_view utf8) {
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(size, L'\0');  // never more units than bytes
    // MultiByteToWideChar fails for a length of zero, so empty text skips it.
    wide.resize(size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size));
    return wide;
}

std::wstring wide_path(const char* name) { return utf8_to_wide(name); }
