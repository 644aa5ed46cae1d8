/*
 * Reads looked-up files and standard input through one bounded loop that retries reads a signal
 * interrupted.
 */
#include "data/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "data/bounded_read.h"
#include "data/linux/file_lookup.h"

namespace {

bool read_descriptor(int fd, std::string& contents, std::size_t limit) {
    return read_bounded(contents, limit, [fd](char* buffer, std::size_t room) {
        ssize_t n = 0;
        do n = ::read(fd, buffer, room);
        while (n < 0 && errno == EINTR);
        return n;
    });
}

}  // namespace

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

bool read_standard_input(std::string& contents, std::size_t limit) {
    return read_descriptor(STDIN_FILENO, contents, limit);
}

bool file_exists(const char* name) {
    struct stat st {};
    // stat follows links, so a link whose target is missing gives ENOENT and counts as absent.
    return stat(name, &st) == 0 || errno != ENOENT;
}
