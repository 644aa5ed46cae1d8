#include "data/windows/file_lookup.h"

#include <windows.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "data/file_fault.h"
#include "data/file_read.h"
#include "data/windows/windows_file_calls.h"
#include "data/windows/windows_path.h"
#include "text/windows/wide_text.h"

namespace {

// The file a name finally stands for. Replacing that one, not the name, keeps
// a symbolic link a link.
std::wstring final_path(const std::wstring& name) {
    // Asking for attributes alone lets the open succeed even when another program has the file
    // open without sharing.
    const HANDLE file = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return name;
    std::wstring path(MAX_PATH, L'\0');
    DWORD size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    // On success the size excludes the terminator; when the buffer is too small it includes it. A
    // 300-character path first gives 301, then 300 in a buffer of 301, which passes the check
    // below.
    if (size >= path.size()) {
        path.resize(size);
        size = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (size == 0 || size >= path.size()) return name;
    path.resize(size);
    return path;
}

bool not_found(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A symbolic link's or a junction's reparse data, as far as its target: the
// system's own layout, which the usual headers leave out.
struct link_data {
    ULONG tag;
    USHORT data_length, reserved;
    USHORT substitute_offset, substitute_length, print_offset, print_length;
};

// The target that the symbolic link or junction at path holds, as the system
// shows it to people (its print name, else the name it substitutes); empty
// for anything else.
std::string link_target(const std::wstring& path) {
    std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    link_data head{};
    if (windows_file_ops.reparse_data(path.c_str(), data.data(), static_cast<DWORD>(data.size()), &size) != 0 ||
        size < sizeof head || size > data.size()) {
        return {};
    }
    std::memcpy(&head, data.data(), sizeof head);
    // A symbolic link's names follow a word of flags that a junction's lack.
    std::size_t names = sizeof head;
    if (head.tag == IO_REPARSE_TAG_SYMLINK) {
        names += sizeof(ULONG);
    } else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return {};
    }
    const bool printed = head.print_length > 0;
    const std::size_t offset = names + (printed ? head.print_offset : head.substitute_offset);
    const std::size_t length = printed ? head.print_length : head.substitute_length;
    if (offset + length > size) return {};
    std::wstring target(length / sizeof(wchar_t), L'\0');
    std::memcpy(target.data(), data.data() + offset, target.size() * sizeof(wchar_t));
    return wide_to_utf8(target);
}

bool separator(char c) { return c == '/' || c == '\\'; }

// Each part of the name in turn, as given: the first that is not there, where
// it is not the file's own (the last, of a file's name), is the missing
// folder; a link on the way that cannot be followed for want of its target
// names that target. Attributes do not follow a link, and the one open
// follows only a link of the name.
missing_part missing_on_the_way(std::string_view whole, bool last_is_file) {
    const DWORD saved = GetLastError();
    std::size_t end = 0;
    // A share's server and name (\\server\share) are no folders to look for.
    if (whole.size() > 1 && separator(whole[0]) && separator(whole[1])) {
        for (int part = 0; part < 2 && end < whole.size(); ++part) {
            while (end < whole.size() && separator(whole[end])) ++end;
            while (end < whole.size() && !separator(whole[end])) ++end;
        }
    }
    missing_part missing;
    while (end < whole.size()) {
        while (end < whole.size() && separator(whole[end])) ++end;
        while (end < whole.size() && !separator(whole[end])) ++end;
        std::size_t rest = end;
        while (rest < whole.size() && separator(whole[rest])) ++rest;
        const bool last = last_is_file && rest == whole.size();
        const std::string prefix(whole.substr(0, end));
        const std::wstring path = wide_path(prefix.c_str());
        const DWORD attributes = windows_file_ops.attributes(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (not_found(GetLastError()) && !last) missing = {missing_part::kind::folder, prefix};
            break;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) continue;
        const DWORD unreached = windows_file_ops.reach(path.c_str());
        if (unreached == 0) continue;
        if (not_found(unreached)) {
            if (std::string target = link_target(path); !target.empty()) {
                missing = {missing_part::kind::link_target, std::move(target)};
            }
        }
        break;
    }
    SetLastError(saved);
    return missing;
}

}  // namespace

missing_part missing_part_of(const char* name) { return missing_on_the_way(name, true); }

// The copy is made outside any signal handler here (in a console event's
// thread, or in the crash filter, whose paths allocate already).
std::size_t missing_folder_length(const char* folder, char*) {
    const missing_part missing = missing_on_the_way(folder, false);
    return missing.what == missing_part::kind::folder ? missing.name.size() : 0;
}

void found_file_closer::operator()(found_file* file) const { delete file; }

looked_up_file look_up_file(const char* name) {
    looked_up_file file(new found_file);
    file->path = final_path(wide_path(name));
    if (GetFileAttributesW(file->path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Other errors, such as denied access, do not prove absence.
        file->absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    return file;
}

bool file_exists(const found_file& file) { return !file.absent; }
