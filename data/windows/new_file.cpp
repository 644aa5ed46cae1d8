#include "data/new_file.h"

#include <windows.h>

#include <string>

#include "data/windows/windows_path.h"

// CREATE_NEW fails on any name that exists, a link included.
new_file_result write_new_file(const char* name, const char* bytes, std::size_t size) {
    const std::wstring path = wide_path(name);
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? new_file_result::taken
                                                                           : new_file_result::failed;
    }
    DWORD written = 0;
    const bool done = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size &&
                      FlushFileBuffers(file);
    if (!CloseHandle(file) || !done) {
        DeleteFileW(path.c_str());
        return new_file_result::failed;
    }
    return new_file_result::written;
}
