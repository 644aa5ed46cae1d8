#include "data/windows_path.h"

#include <windows.h>

#include <cstring>

std::wstring wide_path(const char* name) {
    const int size = static_cast<int>(std::strlen(name));
    std::wstring wide(size, L'\0');  // never more units than bytes
    wide.resize(size == 0 ? 0 : MultiByteToWideChar(CP_UTF8, 0, name, size, wide.data(), size));
    return wide;
}
