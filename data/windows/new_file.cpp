/*
 * Creates a file under a name that must still be free. One errno value runs through the steps: the
 * first failure skips the flush and move that would follow, and the temporary file is closed and
 * deleted before the outcome is returned.
 */
#include "data/new_file.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "data/temp_name_taking.h"
#include "data/windows/windows_errors.h"
#include "data/windows/windows_path.h"
#include "data/write_whole.h"

namespace {

new_file_outcome failure(int error) {
    if (error == EEXIST) return {new_file_result::taken};
    return {new_file_result::failed, error};
}

int last_error() { return errno_of(GetLastError()); }

}  // namespace

// Written and flushed under a temporary name, then moved to the name, which
// a move without MOVEFILE_REPLACE_EXISTING never replaces, a link included.
new_file_outcome write_new_file(const char* folder, const char* name, const char* bytes, std::size_t size, unsigned) {
    const std::string base = std::string(folder) + "\\";
    const std::wstring target = wide_path((base + name).c_str());
    char temp_name[TEMP_NAME_SIZE];
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    const int taken = take_temp_name(temp_name, name, [&](const char* candidate) {
        temp = wide_path((base + candidate).c_str());
        // CREATE_NEW fails on a name in use, so no other file is overwritten; share mode 0 keeps
        // others out until the handle is closed.
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE ? 0 : last_error();
    });
    // Not passed to failure(): EEXIST here would concern a temporary name, not the target, and
    // must not come back as taken.
    if (taken != 0) return {new_file_result::failed, taken};
    int error = write_whole(bytes, size, [file](const char* data, std::size_t room, std::size_t& written) {
        DWORD n = 0;
        if (!WriteFile(file, data, static_cast<DWORD>(room), &n, nullptr)) return last_error();
        written = n;
        return 0;
    });
    if (error == 0 && !FlushFileBuffers(file)) error = last_error();
    // Closed even after an error, whose value is kept, and before the move, which a handle sharing
    // nothing would block.
    if (!CloseHandle(file) && error == 0) error = last_error();
    if (error == 0 && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) error = last_error();
    if (error == 0) return {new_file_result::written};
    DeleteFileW(temp.c_str());
    return failure(error);
}

// Files on Windows take their permissions from their folder.
unsigned copy_permissions(const char*) { return 0600; }
