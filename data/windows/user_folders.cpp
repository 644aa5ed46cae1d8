/*
 * Gives the user's home and temporary folders in UTF-8, or an empty string where Windows gives
 * none.
 */
#include "data/user_folders.h"

#include <windows.h>

#include <cstdlib>

#include "text/windows/wide_text.h"

std::string home_folder() {
    const wchar_t* home = _wgetenv(L"USERPROFILE");
    return home != nullptr ? wide_to_utf8(home) : "";
}

std::string temp_folder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    const DWORD size = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
    // A size above the buffer's is the room needed, not a length.
    if (size == 0 || size > path.size()) return "";
    path.resize(size);
    return wide_to_utf8(path);
}
