/*
 * Fills the table of calls through which a save reaches Windows, and supplies the numbers of
 * temp_random. Entries match the struct's members by position alone, and several share a
 * signature, so swapping flush and close, say, would still compile.
 */
#include "data/windows/windows_file_calls.h"

#include <cstdint>

#include "data/temp_name_taking.h"

windows_file_calls windows_file_ops = {
    [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
        return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    },
    [](HANDLE file, const void* data, DWORD size, DWORD* written) {
        return WriteFile(file, data, size, written, nullptr);
    },
    SetEndOfFile,
    FlushFileBuffers,
    CloseHandle,
    [](const wchar_t* from, const wchar_t* to, bool replace) {
        // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of turning into a
        // copy.
        return MoveFileExW(from, to, (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH);
    },
    DeleteFileW,
    Sleep,
    GetFileAttributesW,
    [](const wchar_t* path) -> DWORD {
        // Access 0 opens the path without asking to read it, and backup semantics let it be a
        // folder.
        const HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) return GetLastError();
        CloseHandle(file);
        return 0;
    },
    [](const wchar_t* path, void* data, DWORD size, DWORD* returned) -> DWORD {
        const HANDLE link = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr);
        if (link == INVALID_HANDLE_VALUE) return GetLastError();
        const BOOL read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data, size, returned, nullptr);
        // Taken before CloseHandle, which may change the last error.
        const DWORD error = read ? 0 : GetLastError();
        CloseHandle(link);
        return error;
    },
};

// The clock, the process and a count of the names asked for, stirred.
std::uint64_t (*temp_random)() = [] {
    static std::uint64_t asked = 0;
    // Keeps two calls within one clock tick apart: their other terms are equal, but counts 1 and 2
    // times an odd constant differ.
    ++asked;
    return GetTickCount64() * 0x9E3779B97F4A7C15ULL ^ GetCurrentProcessId() * 0xBF58476D1CE4E5B9ULL ^
           asked * 0x94D049BB133111EBULL;
};
