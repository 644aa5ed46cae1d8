#include "data/file_read.h"

#include <io.h>
#include <windows.h>

#include <cerrno>

#include "data/bounded_read.h"
#include "data/windows/file_lookup.h"
#include "data/windows/windows_errors.h"
#include "data/windows/windows_path.h"

bool read_file(found_file& found, std::string& contents, std::size_t limit, std::uint64_t& size) {
    // Sharing everything: the game or the emulator may have the file open.
    const HANDLE file = CreateFileW(found.path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder cannot be opened without backup semantics: it is no regular file.
        const DWORD attributes = GetFileAttributesW(found.path.c_str());
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        errno = folder ? EINVAL : errno_of(error);
        return false;
    }
    LARGE_INTEGER whole{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &whole)) {  // a device such as CON or a pipe
        CloseHandle(file);
        errno = EINVAL;
        return false;
    }
    size = static_cast<std::uint64_t>(whole.QuadPart);
    const bool read = read_bounded(contents, limit, [file](char* buffer, std::size_t room) {
        DWORD n = 0;
        return ReadFile(file, buffer, static_cast<DWORD>(room), &n, nullptr) ? static_cast<long long>(n) : -1;
    });
    if (!read) errno = errno_of(GetLastError());
    CloseHandle(file);
    return read;
}

// No shell here hands a command a pipe by name.
bool read_file_or_pipe(const char* name, std::string& contents, std::size_t limit) {
    return read_file(name, contents, limit);
}

bool read_standard_input(std::string& contents, std::size_t limit) {
    // Through the C runtime, whose binary mode the caller has set.
    return read_bounded(contents, limit,
                        [](char* buffer, std::size_t room) { return _read(0, buffer, static_cast<unsigned>(room)); });
}

bool file_exists(const char* name) {
    if (GetFileAttributesW(wide_path(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}
