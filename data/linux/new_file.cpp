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
#include "text/decimal_text.h"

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
    while (size > 0) {
        const ssize_t n = retried([&] { return file_ops.write(fd, bytes, size); });
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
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

// ".zerariri-copy.PID.N": a name of its own for the time it takes to write the
// file where no file can be made without a name.
constexpr char TEMP_PREFIX[] = ".zerariri-copy.";
constexpr int TEMP_TRIES = 10;
struct temp_name {
    char bytes[sizeof TEMP_PREFIX + 2 * MAX_DECIMAL_DIGITS + 1];
    explicit temp_name(int n) {
        char* end = bytes + sizeof TEMP_PREFIX - 1;
        std::memcpy(bytes, TEMP_PREFIX, sizeof TEMP_PREFIX - 1);
        end += write_decimal(static_cast<unsigned>(getpid()), end);
        *end++ = '.';
        end += write_decimal(static_cast<unsigned>(n), end);
        *end = '\0';
    }
};

// Written and synced under a temporary name, then linked to the name, which
// link() never replaces; the temporary name goes again either way. A kill at
// any moment leaves at most the temporary file, never an empty one under the name.
new_file_outcome write_named(int dir, const char* name, const char* bytes, std::size_t size, unsigned mode) {
    for (int n = 0; n < TEMP_TRIES; ++n) {
        const temp_name temp(n);
        const int fd = retried([&] {
            return file_ops.openat(dir, temp.bytes, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        });
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return failure();
        new_file_outcome outcome = fill_and_close(fd, bytes, size)
                                       ? linked(retried([&] { return file_ops.linkat(dir, temp.bytes, dir, name, 0); }))
                                       : failure();
        unlinkat(dir, temp.bytes, 0);
        return outcome;
    }
    errno = EEXIST;
    return failure();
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
