#include "data/windows/windows_path.h"

#include <windows.h>

std::wstring utf8_to_wide(std::string_view utf8) {
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(size, L'\0');  // never more units than bytes
    wide.resize(size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size));
    return wide;
}

std::string wide_to_utf8(std::wstring_view wide) {
    const int size = static_cast<int>(wide.size());
    std::string utf8(size * 3, '\0');  // never more than three bytes a unit
    utf8.resize(size == 0 ? 0
                          : WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), size * 3, nullptr, nullptr));
    return utf8;
}

std::wstring wide_path(const char* name) {
    const std::wstring path = utf8_to_wide(name);
    if (path.starts_with(L"\\\\?\\")) return path;
    std::wstring full(MAX_PATH, L'\0');
    DWORD size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size < MAX_PATH) return path;  // short enough as it is (0: let the call that uses it fail)
    full.resize(size);
    size = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    // A share's \\server\share\… becomes \\?\UNC\server\share\….
    return full.starts_with(L"\\\\") ? L"\\\\?\\UNC" + full.substr(1) : L"\\\\?\\" + full;
}
