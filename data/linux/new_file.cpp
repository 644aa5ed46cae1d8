#include "data/new_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/linux/proc_path.h"

namespace {

// The folder of name ("." for none) into folder; returns the last part of the
// name, or nullptr where the folder's name is too long.
const char* split_name(const char* name, char (&folder)[PATH_MAX]) {
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) {
        std::strcpy(folder, ".");
        return name;
    }
    const std::size_t size = slash == name ? 1 : static_cast<std::size_t>(slash - name);
    if (size >= sizeof folder) return nullptr;
    std::memcpy(folder, name, size);
    folder[size] = '\0';
    return slash + 1;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A file without a name, written and synced, then linked under the name:
// linkat never replaces what stands there. Returns failed with errno
// EOPNOTSUPP where the system makes no such files or cannot link one.
new_file_result write_unnamed(int dir, const char* name, const char* bytes, std::size_t size) {
    const int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
        return new_file_result::failed;
    }
    new_file_result result = new_file_result::failed;
    if (write_all(fd, bytes, size) && fsync(fd) == 0) {
        char path[32];
        proc_path(fd, path);
        if (linkat(AT_FDCWD, path, dir, name, AT_SYMLINK_FOLLOW) == 0) {
            result = new_file_result::written;
        } else if (errno == EEXIST) {
            result = new_file_result::taken;
        } else if (errno == ENOENT) {
            errno = EOPNOTSUPP;  // no /proc
        }
    }
    close(fd);
    return result;
}

// A file made under the name from the start, and removed again if a step fails.
new_file_result write_named(int dir, const char* name, const char* bytes, std::size_t size) {
    const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? new_file_result::taken : new_file_result::failed;
    const bool done = write_all(fd, bytes, size) && fsync(fd) == 0;
    if (close(fd) != 0 || !done) {
        unlinkat(dir, name, 0);
        return new_file_result::failed;
    }
    return new_file_result::written;
}

new_file_result write_in_folder(const char* name, const char* bytes, std::size_t size) {
    char folder[PATH_MAX];
    const char* last = split_name(name, folder);
    if (last == nullptr) return new_file_result::failed;
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return new_file_result::failed;
    struct stat st {};
    new_file_result result = new_file_result::taken;
    if (fstatat(dir, last, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        result = write_unnamed(dir, last, bytes, size);
        if (result == new_file_result::failed && errno == EOPNOTSUPP) result = write_named(dir, last, bytes, size);
    }
    // The new name lasts only once the folder is on disk.
    if (result == new_file_result::written) fsync(dir);
    close(dir);
    return result;
}

}  // namespace

new_file_result write_new_file(const char* name, const char* bytes, std::size_t size) {
    const int saved_errno = errno;
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    const new_file_result result = write_in_folder(name, bytes, size);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved_errno;
    return result;
}
