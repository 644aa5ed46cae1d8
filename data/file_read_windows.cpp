/*
 * Reads a disk file's bytes, up to a limit, through Win32 calls, and judges from a name's
 * attributes whether something is there.
 */
#include <windows.h>

#include "data/file_read.h"
#include "data/windows_path.h"

bool read_file(const char* name, std::string& contents, std::size_t limit) {
    // Sharing everything: the game or the emulator may have the file open.
    const HANDLE file = CreateFileW(wide_path(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (GetFileType(file) != FILE_TYPE_DISK) {  // a device such as CON or a pipe
        CloseHandle(file);
        return false;
    }
    contents.assign(limit, '\0');
    std::size_t got = 0;
    // One ReadFile may give fewer bytes than asked, so each pass goes on at got: with a limit of
    // 100 and 60 read, the next asks for 40. Zero bytes mean the end of the file.
    while (got < limit) {
        DWORD n = 0;
        if (!ReadFile(file, contents.data() + got, static_cast<DWORD>(limit - got), &n, nullptr) || n == 0) break;
        got += n;
    }
    contents.resize(got);
    CloseHandle(file);
    return true;
}

bool file_exists(const char* name) {
    if (GetFileAttributesW(wide_path(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    // A missing folder on the way counts as absent too, while an error such as ERROR_ACCESS_DENIED
    // counts as present.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}
