/*
 * Fills the table with the real Windows calls; the lambdas fix the arguments a caller has no say
 * in, such as default security, unoverlapped writes and a move that replaces its target.
 */
#include "data/windows/windows_file_calls.h"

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
    [](const wchar_t* from, const wchar_t* to) {
        return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    },
    DeleteFileW,
    Sleep,
};
