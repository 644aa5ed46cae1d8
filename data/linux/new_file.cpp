#include "data/new_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/linux/file_calls.h"
#include "data/linux/held_signals.h"
#include "data/linux/proc_path.h"
#include "data/temp_name_taking.h"
#include "data/write_whole.h"

namespace {

// A call made again for as long as a signal interrupts it.
template <typename Call>
auto retried(Call call) {
    decltype(call()) result;
    do result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

bool write_all(int fd, const char* bytes, std::size_t size) {
    const int error = write_whole(bytes, size, [fd](const char* data, std::size_t room, std::size_t& written) {
        const ssize_t n = file_ops.write(fd, data, room);
        if (n < 0) return errno;
        written = static_cast<std::size_t>(n);
        return 0;
    });
    if (error != 0) errno = error;
    return error == 0;
}

// The file written and synced, then closed. On Linux close() releases the
// descriptor even when interrupted, so EINTR there is no failure.
bool fill_and_close(int fd, const char* bytes, std::size_t size) {
    bool done = write_all(fd, bytes, size) && retried([&] { return file_ops.fsync(fd); }) == 0;
    const int saved_errno = errno;
    if (file_ops.close(fd) != 0 && errno != EINTR) return false;
    if (!done) errno = saved_errno;
    return done;
}

new_file_outcome failure() { return {new_file_result::failed, errno}; }
new_file_outcome linked(int result) {
    if (result == 0) return {new_file_result::written};
    return errno == EEXIST ? new_file_outcome{new_file_result::taken} : failure();
}

// A file without a name, written and synced, then linked under the name:
// linkat never replaces what stands there. Fails with EOPNOTSUPP where the
// system makes no such files or cannot link one.
new_file_outcome write_unnamed(int dir, const char* name, const char* bytes, std::size_t size, unsigned mode) {
    const int fd = retried([&] { return file_ops.openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
    if (fd < 0) {
        if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
        return failure();
    }
    if (!write_all(fd, bytes, size) || retried([&] { return file_ops.fsync(fd); }) != 0) {
        const new_file_outcome failed = failure();
        file_ops.close(fd);
        return failed;
    }
    char path[32];
    proc_path(fd, path);
    new_file_outcome outcome =
        linked(retried([&] { return file_ops.linkat(AT_FDCWD, path, dir, name, AT_SYMLINK_FOLLOW); }));
    if (outcome.result == new_file_result::failed && outcome.error == ENOENT) outcome.error = EOPNOTSUPP;  // no /proc
    file_ops.close(fd);
    return outcome;
}

// Written and synced under a temporary name, then linked to the name, which
// link() never replaces; the temporary name goes again either way. A kill at
// any moment leaves at most the temporary file, never an empty one under the name.
new_file_outcome write_named(int dir, const char* name, const char* bytes, std::size_t size, unsigned mode) {
    char temp[TEMP_NAME_SIZE];
    int fd = -1;
    const int error = take_temp_name(temp, name, [&](const char* taken) {
        fd = retried(
            [&] { return file_ops.openat(dir, taken, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode); });
        return fd >= 0 ? 0 : errno;
    });
    if (error != 0) return {new_file_result::failed, error};
    const new_file_outcome outcome = fill_and_close(fd, bytes, size)
                                         ? linked(retried([&] { return file_ops.linkat(dir, temp, dir, name, 0); }))
                                         : failure();
    unlinkat(dir, temp, 0);
    return outcome;
}

new_file_outcome write_in_folder(const char* folder, const char* name, const char* bytes, std::size_t size,
                                 unsigned mode) {
    const int dir = retried([&] { return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (dir < 0) return failure();
    // A name that stands already, even a link to nowhere, is taken.
    struct stat st {};
    new_file_outcome outcome{new_file_result::taken};
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        outcome = write_unnamed(dir, name, bytes, size, mode);
        if (outcome.result == new_file_result::failed && outcome.error == EOPNOTSUPP) {
            outcome = write_named(dir, name, bytes, size, mode);
        }
    }
    // The new name lasts only once the folder is on disk.
    if (outcome.result == new_file_result::written) retried([&] { return file_ops.fsync(dir); });
    close(dir);
    return outcome;
}

}  // namespace

new_file_outcome write_new_file(const char* folder, const char* name, const char* bytes, std::size_t size,
                                unsigned mode) {
    const int saved_errno = errno;
    const sigset_t before = hold_signals();
    const new_file_outcome outcome = write_in_folder(folder, name, bytes, size, static_cast<mode_t>(mode));
    release_signals(before);
    errno = saved_errno;
    return outcome;
}

unsigned copy_permissions(const char* name) {
    const int saved_errno = errno;
    struct stat st {};
    const unsigned mode = stat(name, &st) == 0 ? (st.st_mode & 0666) | 0600 : 0600;
    errno = saved_errno;
    return mode;
}
