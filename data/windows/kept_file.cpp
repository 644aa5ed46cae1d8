#include "data/kept_file.h"

#include <windows.h>

#include <string>

#include "data/bounded_read.h"
#include "data/windows/windows_path.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring path_in(const char* folder, const char* name) {
    return wide_path((std::string(folder) + "\\" + name).c_str());
}

// The name itself, never what a link or junction there points to; a device
// (a name such as CON) or a pipe is no file on disk.
HANDLE open_named(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool plain_file(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
           !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

std::uint64_t size_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

void identify(const BY_HANDLE_FILE_INFORMATION& info, std::uint64_t (&identity)[2]) {
    identity[0] = info.dwVolumeSerialNumber;
    identity[1] = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

}  // namespace

// Files in the user's folders are the user's; beside the data file, one that
// stands there is taken as the data file is. The owner is not asked for, as
// that would need a library the program otherwise does without.
bool read_kept_file(const char* folder, const char* name, std::size_t size, kept_file& file) {
    const HANDLE handle = open_named(path_in(folder, name), GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    bool read = plain_file(handle, info) && size_of(info) == size &&
                read_bounded(file.bytes, size + 1, [handle](char* buffer, std::size_t room) {
                    DWORD n = 0;
                    return ReadFile(handle, buffer, static_cast<DWORD>(room), &n, nullptr) ? static_cast<long long>(n)
                                                                                           : -1;
                });
    CloseHandle(handle);
    if (!read || file.bytes.size() != size) return false;
    file.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                              info.ftLastWriteTime.dwLowDateTime);
    identify(info, file.identity);
    return true;
}

bool remove_kept_file(const char* folder, const char* name, const kept_file& file) {
    const HANDLE handle = open_named(path_in(folder, name), DELETE | FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    std::uint64_t identity[2] = {};
    FILE_DISPOSITION_INFO dispose{TRUE};
    const bool removed = plain_file(handle, info) && (identify(info, identity), identity[0] == file.identity[0]) &&
                         identity[1] == file.identity[1] &&
                         SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
    CloseHandle(handle);
    return removed;
}
