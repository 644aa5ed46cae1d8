#include "data/new_file.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "data/windows/windows_errors.h"
#include "data/windows/windows_path.h"

namespace {

bool exists_error(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

new_file_outcome failure(DWORD error) {
    if (exists_error(error)) return {new_file_result::taken};
    return {new_file_result::failed, errno_of(error)};
}

constexpr int TEMP_TRIES = 10;

}  // namespace

// Written and flushed under a temporary name, then moved to the name, which a
// move without MOVEFILE_REPLACE_EXISTING never replaces, a link included.
new_file_outcome write_new_file(const char* folder, const char* name, const char* bytes, std::size_t size, unsigned) {
    const std::string base = std::string(folder) + "\\";
    const std::wstring target = wide_path((base + name).c_str());
    for (int n = 0; n < TEMP_TRIES; ++n) {
        const std::wstring temp = wide_path(
            (base + ".zerariri-copy." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(n)).c_str());
        const HANDLE file =
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (exists_error(GetLastError())) continue;
            return failure(GetLastError());
        }
        DWORD written = 0;
        const bool done = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size &&
                          FlushFileBuffers(file);
        DWORD error = done ? ERROR_SUCCESS : GetLastError();
        if (!CloseHandle(file) && done) error = GetLastError();
        if (error == ERROR_SUCCESS && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            error = GetLastError();
        }
        if (error == ERROR_SUCCESS) return {new_file_result::written};
        DeleteFileW(temp.c_str());
        return failure(error);
    }
    return {new_file_result::failed, EEXIST};
}

// Files on Windows take their permissions from their folder.
unsigned copy_permissions(const char*) { return 0600; }
