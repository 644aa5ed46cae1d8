#include "data/file_write.h"

#include <windows.h>

#include <csignal>
#include <iterator>
#include <string>

#include "data/bounded_read.h"
#include "data/file_read.h"
#include "data/scenario_image.h"
#include "data/windows/file_lookup.h"
#include "data/windows/windows_errors.h"
#include "data/windows/windows_file_calls.h"
#include "text/windows/wide_text.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a new file can be given of the old one's attributes; read-only files are never replaced.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr int TEMP_NAME_TRIES = 100;
// Virus scanners, the search indexer and sync clients open a file for a
// moment, sharing it in any way or not at all, and opening, copying, replacing
// or removing it fails meanwhile: a save tries such steps again for about two
// seconds in all, and the removal of its new file for as long again.
constexpr int BUSY_TRIES = 40;
constexpr DWORD BUSY_PAUSE_MS = 50;

// How an attempt to put a new file in the old one's place ended. Refused means
// it could not go ahead before anything was changed, so the file can still be
// rewritten in place. Changed: another program wrote the file since the caller
// saw it. Failed and refused leave GetLastError saying why.
enum class attempt { done, failed, refused, changed };

file_outcome failed_with(file_result result, DWORD error) { return ::failed_with(result, errno_of(error)); }

volatile std::sig_atomic_t replaced = 0;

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

// The pauses left to the steps of one save while another program holds the file.
struct busy_wait {
    int pauses_left = BUSY_TRIES - 1;
};

// The step, tried again while it fails as it does on a file held for now
// (held(error)) and pauses are left.
template <class Step>
bool retried_while(bool (*held)(DWORD), busy_wait& wait, Step step) {
    for (;;) {
        if (step()) return true;
        if (wait.pauses_left == 0 || !held(GetLastError())) return false;
        --wait.pauses_left;
        windows_file_ops.pause(BUSY_PAUSE_MS);
    }
}

template <class Step>
bool retried_while_held(busy_wait& wait, Step step) {
    return retried_while(held_for_now, wait, step);
}

// The removal of what a save leaves behind, with pauses of its own.
template <class Step>
void removed_while_held(Step step) {
    busy_wait wait;
    retried_while_held(wait, step);
}

// The old file opened for writing, waited for while another program holds it
// against writers. Access denied is no hold here: it is the file's permissions.
HANDLE open_old_file(const std::wstring& target, busy_wait& wait) {
    HANDLE file = INVALID_HANDLE_VALUE;
    retried_while(sharing_refused, wait, [&] {
        file = windows_file_ops.create(target.c_str(), GENERIC_WRITE, SHARE_ALL, OPEN_EXISTING);
        return file != INVALID_HANDLE_VALUE;
    });
    return file;
}

// The name of a save's new file beside target, as make_temp_name gives it on every system.
// Named after base where it is given.
std::wstring temp_name(const std::wstring& target, std::string_view base, unsigned n) {
    const unsigned long long v = GetTickCount64() * 0x9E3779B97F4A7C15ULL ^
                                 GetCurrentProcessId() * 0xBF58476D1CE4E5B9ULL ^ (n + 1) * 0x94D049BB133111EBULL;
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring own = slash == std::wstring::npos ? target : target.substr(slash + 1);
    char name[TEMP_NAME_SIZE];
    make_temp_name(name, base.empty() ? wide_to_utf8(own) : std::string(base), v);
    return folder_of(target) + L"\\" + utf8_to_wide(name);
}

// The size and time of the file at path, as file_stamp tells them.
bool stamp_attributes(const std::wstring& path, file_stamp& stamp) {
    stamp = {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    stamp.known = true;
    stamp.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.modified = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                               data.ftLastWriteTime.dwLowDateTime);
    return true;
}

// What the file at path holds now, as file_stamp tells it.
bool stamp_at(const std::wstring& path, file_stamp& stamp) {
    if (!stamp_attributes(path, stamp)) return false;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;  // one that may be written but not read
    stamp.head_read =
        GetFileType(file) == FILE_TYPE_DISK &&
        read_bounded(stamp.head, IMAGE_SIZE, [file](char* buffer, std::size_t room) {
            DWORD n = 0;
            return ReadFile(file, buffer, static_cast<DWORD>(room), &n, nullptr) ? static_cast<long long>(n) : -1;
        });
    CloseHandle(file);
    return true;
}

bool changed_since(const std::wstring& path, const file_stamp* expected) {
    file_stamp now;
    return expected != nullptr && expected->known && stamp_at(path, now) && stamp_differs(*expected, now);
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
std::wstring copy_for_backup(const std::wstring& target, busy_wait& wait) {
    for (int n = 0; n < TEMP_NAME_TRIES; ++n) {
        const std::wstring name = temp_name(target, {}, n);
        if (retried_while_held(wait, [&] { return CopyFileW(target.c_str(), name.c_str(), TRUE); })) return name;
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    return {};
}

// A new file beside the target, written and flushed, then moved over it with
// the move written through. An old file is kept as NAME~ once the move has
// taken its place, where it is kept at all; a failure to keep it does not
// fail the save.
attempt replace_file(const std::wstring& target, DWORD old_attributes, std::string_view bytes,
                     const file_stamp* expected, old_file old, std::string_view temp_base, busy_wait& wait) {
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int n = 0; n < TEMP_NAME_TRIES && file == INVALID_HANDLE_VALUE; ++n) {
        temp = temp_name(target, temp_base, n);
        file = windows_file_ops.create(temp.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return attempt::refused;
    }
    if (file == INVALID_HANDLE_VALUE) return attempt::refused;
    note_unfinished(file, temp);

    bool flushed = write_all(file, bytes) && windows_file_ops.flush(file);
    DWORD error = flushed ? ERROR_SUCCESS : GetLastError();
    unfinished_handle = INVALID_HANDLE_VALUE;
    const bool closed = windows_file_ops.close(file);
    if (flushed && !closed) error = GetLastError();
    bool moved = false;
    bool changed = false;
    std::wstring backup;
    if (flushed && closed) {
        const DWORD kept = old_attributes == INVALID_FILE_ATTRIBUTES ? 0 : old_attributes & KEPT_ATTRIBUTES;
        if (kept != 0) SetFileAttributesW(temp.c_str(), kept);
        changed = changed_since(target, expected);
        if (!changed && old_attributes != INVALID_FILE_ATTRIBUTES && old == old_file::keep)
            backup = copy_for_backup(target, wait);
        moved = !changed &&
                retried_while_held(wait, [&] { return windows_file_ops.move(temp.c_str(), target.c_str()); });
        if (!changed && !moved) error = GetLastError();
        // The old file was opened for writing a moment ago: access denied to
        // replacing it now is another program's hold, one that lets others
        // write but not delete it.
        if (!changed && !moved && error == ERROR_ACCESS_DENIED && old_attributes != INVALID_FILE_ATTRIBUTES) {
            error = ERROR_SHARING_VIOLATION;
        }
    }
    if (moved) replaced = 1;
    if (!backup.empty() && (!moved || !windows_file_ops.move(backup.c_str(), (target + L"~").c_str()))) {
        removed_while_held([&] { return windows_file_ops.remove(backup.c_str()); });
    }
    if (!moved) removed_while_held([&] { return windows_file_ops.remove(temp.c_str()); });
    unfinished_name[0] = L'\0';
    SetLastError(error);
    return moved ? attempt::done : changed ? attempt::changed : attempt::failed;
}

// The fallback that needs no new file: the image has a fixed size, so writing
// over the old contents leaves no moment in which the file is empty.
file_outcome rewrite_in_place(HANDLE file, std::string_view bytes) {
    replaced = 1;
    const bool flushed = write_all(file, bytes) && windows_file_ops.set_end(file) && windows_file_ops.flush(file);
    const DWORD error = GetLastError();
    const bool closed = windows_file_ops.close(file);
    if (flushed && closed) return {file_result::done};
    return failed_with(file_result::cannot_write, flushed ? GetLastError() : error);
}

file_outcome result_of(attempt a) {
    switch (a) {
        case attempt::done: return {file_result::done};
        case attempt::changed: return {file_result::changed};
        case attempt::failed:
        case attempt::refused: break;
    }
    return failed_with(file_result::cannot_write, GetLastError());
}

}  // namespace

file_outcome write_file(found_file& found, std::string_view bytes, const file_stamp* expected, old_file old,
                        std::string_view temp_base) {
    replaced = 0;
    const std::wstring& target = found.path;
    busy_wait wait;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) return failed_with(file_result::cannot_open, error);
        const attempt a = replace_file(target, INVALID_FILE_ATTRIBUTES, bytes, expected, old, temp_base, wait);
        return a == attempt::refused ? failed_with(file_result::cannot_open, GetLastError()) : result_of(a);
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) return {file_result::cannot_open, file_fault::read_only};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {file_result::cannot_open, file_fault::not_a_file};
    // Opening the old file for writing asks the system what a plain overwrite
    // would: a file the user may not write is left alone. One that another
    // program holds open against writers still, once the wait is over, cannot
    // be saved now: it stays whole, and the save failed at a step of writing.
    const HANDLE file = open_old_file(target, wait);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return failed_with(sharing_refused(error) ? file_result::cannot_write : file_result::cannot_open, error);
    }
    // Other names of the file must go on seeing it.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1) {
        // Closed first: a file open even here could not be replaced.
        windows_file_ops.close(file);
        const attempt a = replace_file(target, attributes, bytes, expected, old, temp_base, wait);
        if (a != attempt::refused) return result_of(a);
        const HANDLE again = open_old_file(target, wait);
        if (again == INVALID_HANDLE_VALUE) return failed_with(file_result::cannot_write, GetLastError());
        return rewrite_in_place(again, bytes);
    }
    if (changed_since(target, expected)) {
        windows_file_ops.close(file);
        return {file_result::changed};
    }
    return rewrite_in_place(file, bytes);
}

bool stamp_file(found_file& found, file_stamp& stamp) { return stamp_at(found.path, stamp); }

bool stamp_read_file(const found_file& found, const std::string& head, file_stamp& stamp) {
    if (!stamp_attributes(found.path, stamp)) return false;
    stamp.head = head.substr(0, IMAGE_SIZE);
    stamp.head_read = true;
    return true;
}

bool file_was_replaced() { return replaced != 0; }

// The program ends right after: closing the handle under a save on another
// thread only makes that save's next step fail.
void remove_unfinished_file() {
    if (unfinished_handle != INVALID_HANDLE_VALUE) CloseHandle(unfinished_handle);
    unfinished_handle = INVALID_HANDLE_VALUE;
    if (unfinished_name[0] != L'\0') DeleteFileW(unfinished_name);
}
