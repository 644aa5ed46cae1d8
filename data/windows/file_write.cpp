#include "data/file_write.h"

#include <windows.h>

#include <iterator>
#include <string>

#include "console/terminal.h"
#include "data/file_read.h"
#include "data/windows/file_lookup.h"
#include "data/windows/windows_file_calls.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a new file can be given of the old one's attributes; read-only files are never replaced.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int TEMP_NAME_TRIES = 100;
// Virus scanners, the search indexer and sync clients open a file for a
// moment, and replacing or removing it fails meanwhile: such a step is tried
// again for about a second.
constexpr int BUSY_TRIES = 20;
constexpr DWORD BUSY_PAUSE_MS = 50;

// How an attempt to put a new file in the old one's place ended. Refused means
// it could not go ahead before anything was changed, so the file can still be
// rewritten in place.
enum class attempt { done, failed, refused };

std::wstring folder_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

bool write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        if (!windows_file_ops.write(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n) || n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

bool sharing_refused(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// The errors of a file that another program holds for the moment; access is
// denied too while it is being deleted or scanned, after the open check passed.
bool held_for_now(DWORD error) { return sharing_refused(error) || error == ERROR_ACCESS_DENIED; }

template <class Step>
bool retried_while_held(Step step) {
    for (int n = 1;; ++n) {
        if (step()) return true;
        if (n == BUSY_TRIES || !held_for_now(GetLastError())) return false;
        windows_file_ops.pause(BUSY_PAUSE_MS);
    }
}

// The name of a save's new file: ".zerariri-" and six letters or digits, as on Linux.
std::wstring temp_name(const std::wstring& folder, unsigned n) {
    static constexpr wchar_t symbols[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long v = GetTickCount64() * 0x9E3779B97F4A7C15ULL ^ GetCurrentProcessId() * 0xBF58476D1CE4E5B9ULL ^
                           (n + 1) * 0x94D049BB133111EBULL;
    std::wstring name = folder + L"\\.zerariri-";
    for (int i = 0; i < 6; ++i, v /= 36) name += symbols[v % 36];
    return name;
}

// The new file of the save in progress, for remove_unfinished_file(): its
// handle, since an open file cannot be deleted, and its name in a fixed
// buffer, so that a handler on another thread never sees it reallocated.
HANDLE unfinished_handle = INVALID_HANDLE_VALUE;
wchar_t unfinished_name[MAX_PATH * 4] = {};

void note_unfinished(HANDLE file, const std::wstring& temp) {
    if (temp.size() >= std::size(unfinished_name)) return;
    temp.copy(unfinished_name, temp.size());
    unfinished_name[temp.size()] = L'\0';
    unfinished_handle = file;
}

// A copy of the old file beside it, under a temporary name; empty where none could be made.
std::wstring copy_for_backup(const std::wstring& target) {
    for (int n = 0; n < TEMP_NAME_TRIES; ++n) {
        const std::wstring name = temp_name(folder_of(target), n);
        if (CopyFileW(target.c_str(), name.c_str(), TRUE)) return name;
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return {};
}

// A new file beside the target, written and flushed, then moved over it with
// the move written through. An old file is kept as NAME~ once the move has
// taken its place, where it is kept at all; a failure to keep it does not
// fail the save.
attempt replace_file(const std::wstring& target, DWORD old_attributes, std::string_view bytes, old_file old) {
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int n = 0; n < TEMP_NAME_TRIES && file == INVALID_HANDLE_VALUE; ++n) {
        temp = temp_name(folder_of(target), n);
        file = windows_file_ops.create(temp.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return attempt::refused;
    }
    if (file == INVALID_HANDLE_VALUE) return attempt::refused;
    note_unfinished(file, temp);

    const bool flushed = write_all(file, bytes) && windows_file_ops.flush(file);
    unfinished_handle = INVALID_HANDLE_VALUE;
    const bool closed = windows_file_ops.close(file);
    bool moved = false;
    std::wstring backup;
    if (flushed && closed) {
        const DWORD kept = old_attributes == INVALID_FILE_ATTRIBUTES ? 0 : old_attributes & KEPT_ATTRIBUTES;
        if (kept != 0) SetFileAttributesW(temp.c_str(), kept);
        if (old_attributes != INVALID_FILE_ATTRIBUTES && old == old_file::keep) backup = copy_for_backup(target);
        moved = retried_while_held([&] { return windows_file_ops.move(temp.c_str(), target.c_str()); });
    }
    if (!backup.empty() && (!moved || !windows_file_ops.move(backup.c_str(), (target + L"~").c_str()))) {
        retried_while_held([&] { return windows_file_ops.remove(backup.c_str()); });
    }
    if (!moved) retried_while_held([&] { return windows_file_ops.remove(temp.c_str()); });
    unfinished_name[0] = L'\0';
    return moved ? attempt::done : attempt::failed;
}

// The fallback that needs no new file: the image has a fixed size, so writing
// over the old contents leaves no moment in which the file is empty.
write_result rewrite_in_place(HANDLE file, std::string_view bytes) {
    const bool flushed = write_all(file, bytes) && windows_file_ops.set_end(file) && windows_file_ops.flush(file);
    const bool closed = windows_file_ops.close(file);
    return flushed && closed ? write_result::written : write_result::cannot_write;
}

write_result result_of(attempt a) { return a == attempt::done ? write_result::written : write_result::cannot_write; }

}  // namespace

write_result write_file(found_file& found, std::string_view bytes, old_file old) {
    on_ending_signal_cleanup(remove_unfinished_file);  // before any new file exists
    const std::wstring& target = found.path;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return write_result::cannot_open;
        const attempt a = replace_file(target, INVALID_FILE_ATTRIBUTES, bytes, old);
        return a == attempt::refused ? write_result::cannot_open : result_of(a);
    }
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return write_result::cannot_open;
    // Opening the old file for writing asks the system what a plain overwrite
    // would: a file the user may not write is left alone. One that another
    // program holds open against writers cannot be saved now, and stays whole.
    const HANDLE file = windows_file_ops.create(target.c_str(), GENERIC_WRITE, SHARE_ALL, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return sharing_refused(GetLastError()) ? write_result::cannot_write : write_result::cannot_open;
    }
    // Other names of the file must go on seeing it.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1) {
        // Closed first: a file open even here could not be replaced.
        windows_file_ops.close(file);
        const attempt a = replace_file(target, attributes, bytes, old);
        if (a != attempt::refused) return result_of(a);
        const HANDLE again = windows_file_ops.create(target.c_str(), GENERIC_WRITE, SHARE_ALL, OPEN_EXISTING);
        return again == INVALID_HANDLE_VALUE ? write_result::cannot_write : rewrite_in_place(again, bytes);
    }
    return rewrite_in_place(file, bytes);
}

// The program ends right after: closing the handle under a save on another
// thread only makes that save's next step fail.
void remove_unfinished_file() {
    if (unfinished_handle != INVALID_HANDLE_VALUE) CloseHandle(unfinished_handle);
    unfinished_handle = INVALID_HANDLE_VALUE;
    if (unfinished_name[0] != L'\0') DeleteFileW(unfinished_name);
}
