/*
 * Resolves a name to the path its links lead to, once, and records whether that path was absent.
 * Where the name cannot be opened or resolved, it stays as given.
 */
#include "data/windows/file_lookup.h"

#include <windows.h>

#include "data/file_read.h"
#include "data/windows/windows_path.h"

namespace {

// The file a name finally stands for. Replacing that one, not the name, keeps
// a symbolic link a link.
std::wstring final_path(const std::wstring& name) {
    // Asking for attributes alone lets the open succeed even when another program has the file
    // open without sharing.
    const HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return name;
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    // On success the size excludes the terminator; when the buffer is too small it includes it. A
    // 300-character path first gives 301, then 300 in a buffer of 301, which passes the check
    // below.
    if (size >= path.size()) {
        path.resize(size);
        size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (size == 0 || size >= path.size()) return name;
    path.resize(size);
    return path;
}

}  // namespace

void found_file_closer::operator()(found_file* file) const { delete file; }

looked_up_file look_up_file(const char* name) {
    looked_up_file file(new found_file);
    file->path = final_path(wide_path(name));
    if (GetFileAttributesW(file->path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Other errors, such as denied access, do not prove absence.
        file->absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return file;
}

bool file_exists(const found_file& file) { return !file.absent; }
