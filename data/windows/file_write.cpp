#include "data/file_write.h"

#include <windows.h>

#include <csignal>
#include <iterator>
#include <string>
#include <utility>

#include "data/bounded_read.h"
#include "data/file_read.h"
#include "data/save_calls.h"
#include "data/scenario_image.h"
#include "data/temp_name_taking.h"
#include "data/windows/file_lookup.h"
#include "data/windows/windows_errors.h"
#include "data/windows/windows_file_calls.h"
#include "text/windows/wide_text.h"

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What a new file can be given of the old one's attributes; read-only files are never replaced.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Virus scanners, the search indexer and sync clients open a file for a
// moment, sharing it in any way or not at all, and opening, copying, replacing
// or removing it fails meanwhile: a save tries such steps again for about two
// seconds in all, and the removal of its new file for as long again.
constexpr int BUSY_TRIES = 40;
constexpr DWORD BUSY_PAUSE_MS = 50;

volatile std::sig_atomic_t replaced = 0;

std::wstring folder_of(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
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

int last_error() { return errno_of(GetLastError()); }
int error_unless(bool done) { return done ? 0 : last_error(); }

// A save's calls on Windows. The new file is written and flushed beside the
// target, then moved over it with the move written through; the old file is
// kept as NAME~ once the move has taken its place, from a copy made before.
class windows_save final : public save_calls {
public:
    explicit windows_save(const std::wstring& target) : target(target) {}
    ~windows_save() {
        if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
    }
    windows_save(const windows_save&) = delete;
    windows_save& operator=(const windows_save&) = delete;

    int try_lock(save_lock) override { return ENOLCK; }  // one program's saves never meet here
    void pause(unsigned milliseconds) override { windows_file_ops.pause(milliseconds); }
    // Opening the old file for writing asks the system what a plain overwrite
    // would: a file the user may not write is left alone. One that another
    // program holds open against writers still, once the wait is over, cannot
    // be saved now: it stays whole, and the save failed at a step of writing.
    int open_old() override {
        attributes = GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : last_error();
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) return EROFS;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
        return hold_old_again();
    }
    bool old_exists() override { return attributes != INVALID_FILE_ATTRIBUTES; }
    int folder_refusal() override { return 0; }
    void remove_abandoned(std::string_view) override {}
    bool old_has_other_names() override {
        BY_HANDLE_FILE_INFORMATION info{};
        return !GetFileInformationByHandle(old, &info) || info.nNumberOfLinks != 1;
    }
    // A file open even here could not be replaced.
    void let_go_of_old() override {
        if (old != INVALID_HANDLE_VALUE) windows_file_ops.close(std::exchange(old, INVALID_HANDLE_VALUE));
    }
    // Waited for while another program holds it against writers. Access
    // denied is no hold here: it is the file's permissions.
    int hold_old_again() override {
        retried_while(sharing_refused, wait, [&] {
            old = windows_file_ops.create(target.c_str(), GENERIC_WRITE, SHARE_ALL, OPEN_EXISTING);
            return old != INVALID_HANDLE_VALUE;
        });
        return old != INVALID_HANDLE_VALUE ? 0 : last_error();
    }

    int make_unnamed(bool) override { return EOPNOTSUPP; }
    int make_named(const char* name, bool) override {
        temp = beside(name);
        fresh = windows_file_ops.create(temp.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
        if (fresh != INVALID_HANDLE_VALUE) {
            note_unfinished(fresh, temp);
            return 0;
        }
        const int error = last_error();
        temp.clear();
        return error;
    }
    int name_unnamed(const char*) override { return EOPNOTSUPP; }
    int give_owner() override { return 0; }  // files on Windows take their permissions from their folder
    int give_mode() override { return 0; }
    int copy_attributes() override { return 0; }  // those a new file can have, once it is closed
    int write(save_file file, const char* data, std::size_t size, std::size_t& written) override {
        DWORD n = 0;
        if (!windows_file_ops.write(handle_of(file), data, static_cast<DWORD>(size), &n)) return last_error();
        written = n;
        return 0;
    }
    int may_grow_to(std::size_t) override { return 0; }
    int cut_old(std::size_t) override { return error_unless(windows_file_ops.set_end(old)); }
    int flush(save_file file) override { return error_unless(windows_file_ops.flush(handle_of(file))); }
    int close(save_file file) override {
        if (file == save_file::old) {
            return old == INVALID_HANDLE_VALUE
                       ? 0
                       : error_unless(windows_file_ops.close(std::exchange(old, INVALID_HANDLE_VALUE)));
        }
        unfinished_handle = INVALID_HANDLE_VALUE;
        if (!windows_file_ops.close(std::exchange(fresh, INVALID_HANDLE_VALUE))) return last_error();
        const DWORD kept = old_exists() ? attributes & KEPT_ATTRIBUTES : 0;
        if (kept != 0) SetFileAttributesW(temp.c_str(), kept);
        return 0;
    }
    bool stamp(file_stamp& now) override { return stamp_at(target, now); }
    // A copy of the old file beside it, under a temporary name.
    bool keep_backup() override {
        char name[TEMP_NAME_SIZE];
        const int error = take_temp_name(name, wide_to_utf8(own_name()), [&](const char* taken) {
            backup = beside(taken);
            if (retried_while_held(wait, [&] { return CopyFileW(target.c_str(), backup.c_str(), TRUE); })) return 0;
            backup.clear();
            return last_error();
        });
        return error == 0;
    }
    // A failure to keep it does not fail the save.
    void settle_backup(bool placed) override {
        if (!placed || !windows_file_ops.move(backup.c_str(), (target + utf8_to_wide(BACKUP_SUFFIX)).c_str(), true)) {
            removed_while_held([&] { return windows_file_ops.remove(backup.c_str()); });
        }
        backup.clear();
    }
    int deliver(std::string_view) override { return 0; }
    // Where nothing stood under the name and the caller compares, the name is
    // taken only while it is free: a file another writer made meanwhile
    // fails the move (EEXIST), as changed. The old file was opened for
    // writing a moment ago: access denied to replacing it now is another
    // program's hold, one that lets others write but not delete it. A hold
    // is no refusal that writing in place could get round: the save fails,
    // as held.
    int put_in_place(bool compared) override {
        const bool replace = old_exists() || !compared;
        if (retried_while_held(wait, [&] { return windows_file_ops.move(temp.c_str(), target.c_str(), replace); })) {
            replaced = 1;
            temp.clear();
            unfinished_name[0] = L'\0';
            return 0;
        }
        const DWORD error = GetLastError();
        if (sharing_refused(error) || (error == ERROR_ACCESS_DENIED && old_exists())) return ETXTBSY;
        return errno_of(error);
    }
    int sync_folder() override { return 0; }  // the move was written through
    void discard_new() override {
        if (fresh != INVALID_HANDLE_VALUE) {
            unfinished_handle = INVALID_HANDLE_VALUE;
            CloseHandle(std::exchange(fresh, INVALID_HANDLE_VALUE));
        }
        if (!temp.empty()) removed_while_held([&] { return windows_file_ops.remove(temp.c_str()); });
        temp.clear();
        unfinished_name[0] = L'\0';
    }
    void note_replaced() override { replaced = 1; }

    std::wstring own_name() const {
        const std::size_t slash = target.find_last_of(L"\\/");
        return slash == std::wstring::npos ? target : target.substr(slash + 1);
    }

private:
    HANDLE handle_of(save_file file) const { return file == save_file::fresh ? fresh : old; }
    std::wstring beside(const char* name) const { return folder_of(target) + L"\\" + utf8_to_wide(name); }

    const std::wstring& target;
    busy_wait wait;  // shared by the steps of the save
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    HANDLE old = INVALID_HANDLE_VALUE;
    HANDLE fresh = INVALID_HANDLE_VALUE;
    std::wstring temp;    // the new file's name, while it has one
    std::wstring backup;  // the copy on its way to NAME~
};

}  // namespace

file_outcome write_file(found_file& found, std::string_view bytes, const file_stamp* expected, old_file old,
                        std::string_view temp_base) {
    replaced = 0;
    windows_save calls(found.path);
    const std::string base = temp_base.empty() ? wide_to_utf8(calls.own_name()) : std::string(temp_base);
    return save_through(calls, bytes, expected, old, base);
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
