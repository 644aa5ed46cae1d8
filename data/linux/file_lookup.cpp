#include "data/linux/file_lookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <vector>

#include "data/file_fault.h"
#include "data/file_read.h"
#include "data/linux/file_calls.h"

namespace {

constexpr int MAX_LINK_HOPS = 40;  // the kernel gives up after as many

// Pushes the parts of a path so that the first is taken next.
void push_parts(std::vector<std::string>& parts, std::string_view path) {
    std::vector<std::string> in_order;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) in_order.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    parts.insert(parts.end(), in_order.rbegin(), in_order.rend());
}

bool ours(const struct stat& st) { return st.st_uid == 0 || st.st_uid == geteuid(); }

// Whether nobody but the user and root can replace what folder holds under
// entry's name: the folder is theirs and nobody else may write it, or it is
// sticky (as /tmp is), where only an entry's owner and the folder's may.
bool protected_in(const struct stat& folder, const struct stat& entry) {
    if (!ours(folder)) return false;
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return (folder.st_mode & S_ISVTX) != 0 && ours(entry);
}

// Whether every folder from "/" down to dir is protected in the one above it.
bool protected_from_root(int dir) {
    struct stat here {};
    if (fstat(dir, &here) != 0) return false;
    int at = dir;
    bool safe = true;
    for (int depth = 0; safe; ++depth) {
        const int up = ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat parent {};
        const bool stepped = up >= 0 && fstat(up, &parent) == 0 && depth < PATH_MAX;
        if (at != dir) close(at);
        at = up;
        if (!stepped) {
            safe = false;
        } else if (parent.st_dev == here.st_dev && parent.st_ino == here.st_ino) {
            break;  // "/", which nothing holds but itself
        } else {
            safe = protected_in(parent, here);
            here = parent;
        }
    }
    if (at >= 0 && at != dir) close(at);
    return safe && protected_in(here, here);
}

// A link is followed only where nobody but the user and root could have put
// it there or could change the way to it: it and every folder leading to it
// are theirs, or a sticky folder holds it and it is theirs. So nobody can
// plant a link for another user, root included, to write through. This holds
// whatever fs.protected_symlinks says, and includes its rule for sticky folders.
bool may_follow(int dir, const struct stat& link) {
    struct stat folder {};
    if (fstat(dir, &folder) == 0 && protected_in(folder, link) && protected_from_root(dir)) return true;
    errno = EACCES;
    return false;
}

// What a link found by the lookup points to, if it may be followed.
bool follow_link(int dir, int link_fd, const struct stat& link, int hops, std::string& target) {
    if (hops > MAX_LINK_HOPS) {
        errno = ELOOP;
        return false;
    }
    if (!may_follow(dir, link)) return false;
    char buffer[PATH_MAX];
    const ssize_t n = readlinkat(link_fd, "", buffer, sizeof buffer);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    target.assign(buffer, static_cast<std::size_t>(n));
    return true;
}

int open_folder(const char* path) { return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC); }

void replace_fd(int& fd, int by) {
    if (fd >= 0) close(fd);
    fd = by;
}

bool not_regular() {
    errno = EINVAL;
    return false;
}

// What the kernel says of a name with "/" after a part that is no folder.
bool not_a_folder() {
    errno = ENOTDIR;
    return false;
}

// What a walk that found part missing was missing: with more to walk, a
// folder of the name or of the last link's target; with none, a link's target.
missing_part missing_at(bool from_name, bool last, std::string_view name, std::size_t name_end,
                        const std::string& target) {
    if (!from_name) return {missing_part::kind::link_target, target};
    if (last) return {};
    return {missing_part::kind::folder, std::string(name.substr(0, name_end))};
}

// Where the name's part that ends at or after from ends in name.
std::size_t end_of_part(std::string_view name, std::size_t from) {
    const std::size_t start = name.find_first_not_of('/', from);
    return start == std::string_view::npos ? name.size() : std::min(name.find('/', start), name.size());
}

bool walk(const char* name, found_file& found, missing_part* missing = nullptr) {
    std::vector<std::string> parts;  // what is still to be walked, the next one last
    push_parts(parts, name);
    if (parts.empty()) {
        found.absent = *name == '\0';  // "/" is there, though never a file
        errno = ENOENT;
        return false;
    }
    replace_fd(found.dir, open_folder(name[0] == '/' ? "/" : "."));
    bool last_from_link = false;                          // the last part is a link's target, not a name the user gave
    std::size_t name_parts = parts.size(), name_end = 0;  // the name's parts still at the bottom; where the last ended
    std::string target;                                   // of the last link followed
    for (int hops = 0; found.dir >= 0;) {
        const bool from_name = parts.size() == name_parts;
        if (from_name) {
            --name_parts;
            name_end = end_of_part(name, name_end);
        }
        const std::string part = std::move(parts.back());
        parts.pop_back();
        const int fd = file_ops.openat(found.dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd < 0) {
            found.name = part;
            found.absent = errno == ENOENT;
            if (missing != nullptr && errno == ENOENT)
                *missing = missing_at(from_name, parts.empty(), name, name_end, target);
            // The file is not there yet; a link to nothing makes none, as the link's
            // target is not a name the user gave: its target is missing (ENOENT).
            return errno == ENOENT && parts.empty() && !last_from_link;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            close(fd);
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            const bool followed = follow_link(found.dir, fd, st, ++hops, target);
            close(fd);
            if (!followed) return false;
            if (parts.empty() && target.ends_with('/')) return not_a_folder();
            last_from_link = last_from_link || parts.empty();
            push_parts(parts, target);
            if (target[0] == '/') replace_fd(found.dir, open_folder("/"));
            if (parts.empty()) return not_regular();  // a link to "/"
            continue;
        }
        if (parts.empty()) {
            close(fd);
            found.name = part;
            return S_ISREG(st.st_mode) || not_regular();
        }
        if (!S_ISDIR(st.st_mode)) {
            close(fd);
            errno = ENOTDIR;
            return false;
        }
        replace_fd(found.dir, fd);
    }
    return false;
}

}  // namespace

found_file::~found_file() {
    if (fd >= 0) close(fd);
    if (dir >= 0) close(dir);
}

bool find_file(const char* name, found_file& found) {
    bool found_it = walk(name, found);
    // A name ending in "/" names a folder, which is never read or written. It
    // is walked all the same, so that absent says whether anything is there.
    if (std::string_view(name).ends_with('/')) found_it = not_a_folder();
    found.error = found_it ? 0 : errno;
    return found_it;
}

// The type is looked at before the open, as opening a device could do
// something, and again on the open descriptor, as the name may have changed.
bool open_found(found_file& found, int flags) {
    replace_fd(found.fd, -1);
    if (found.error != 0) {
        errno = found.error;
        return false;
    }
    struct stat seen {};
    if (fstatat(found.dir, found.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISREG(seen.st_mode)) return not_regular();
    const int fd = file_ops.openat(found.dir, found.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return errno == ENOENT;  // gone meanwhile: as if it had never been there
    found.fd = fd;
    if (fstat(fd, &found.st) != 0) return false;
    return S_ISREG(found.st.st_mode) || not_regular();
}

void found_file_closer::operator()(found_file* file) const { delete file; }

// Each part of folder in turn, by its path: one that is not there at all ends
// the missing folder's name; a link there that leads nowhere is not named.
std::size_t missing_folder_length(const char* folder, char* scratch) {
    const int saved = errno;
    std::size_t length = 0;
    for (std::size_t end = 0;; ++end) {
        const char c = folder[end];
        if ((c == '/' || c == '\0') && end > 0 && folder[end - 1] != '/') {
            scratch[end] = '\0';
            struct stat st {};
            if (fstatat(AT_FDCWD, scratch, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) length = end;
                break;
            }
            if (S_ISLNK(st.st_mode) && faccessat(AT_FDCWD, scratch, F_OK, 0) != 0) break;
        }
        if (c == '\0') break;
        scratch[end] = c;
    }
    errno = saved;
    return length;
}

missing_part missing_part_of(const char* name) {
    const int saved = errno;
    found_file found;
    missing_part missing;
    walk(name, found, &missing);
    errno = saved;
    return missing;
}

looked_up_file look_up_file(const char* name) {
    looked_up_file file(new found_file);
    find_file(name, *file);
    return file;
}

bool file_exists(const found_file& file) { return !file.absent; }
