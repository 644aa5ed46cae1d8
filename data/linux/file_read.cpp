#include "data/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "data/linux/file_lookup.h"
#include "data/linux/read_descriptor.h"

bool read_file(found_file& file, std::string& contents, std::size_t limit, std::uint64_t& size) {
    if (!open_found(file, O_RDONLY)) return false;
    // open_found also succeeds where nothing has the name, leaving fd at -1; for a read that is an
    // error.
    if (file.fd < 0) {
        errno = ENOENT;
        return false;
    }
    size = static_cast<std::uint64_t>(file.st.st_size);
    const bool read = read_descriptor(file.fd, contents, limit);
    // Leaves -1 behind, so that neither the next open_found nor the destructor closes the same
    // descriptor again.
    close(std::exchange(file.fd, -1));
    return read;
}

// A pipe's name is followed as the system follows it: /dev/fd/63 is a link
// into /proc that names no file. Only reading happens through it, and only a
// pipe is read so; every other name goes the strict way.
bool read_file_or_pipe(const char* name, std::string& contents, std::size_t limit) {
    struct stat named {};
    if (stat(name, &named) != 0 || !S_ISFIFO(named.st_mode)) return read_file(name, contents, limit);
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    const bool same = fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    if (!same) errno = EINVAL;  // no longer the pipe it was: whatever it is now, it is not read
    const bool read = same && read_descriptor(fd, contents, limit);
    const int error = errno;
    close(fd);
    errno = error;
    return read;
}

bool read_standard_input(std::string& contents, std::size_t limit) {
    return read_descriptor(STDIN_FILENO, contents, limit);
}

bool file_exists(const char* name) {
    struct stat st {};
    // stat follows links, so a link whose target is missing gives ENOENT and counts as absent.
    return stat(name, &st) == 0 || errno != ENOENT;
}
