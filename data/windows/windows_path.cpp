#include "data/windows/windows_path.h"

#include <windows.h>

#include "text/windows/wide_text.h"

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
