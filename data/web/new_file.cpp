/*
 * Creates a file that must not exist yet, writes it whole, and removes it again where the write or
 * the close fails.
 */
#include "data/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "data/write_whole.h"

new_file_outcome write_new_file(const char* folder, const char* name, const char* bytes, std::size_t size,
                                unsigned mode) {
    const std::string path = std::string(folder) + "/" + name;
    // O_EXCL checks and creates in one step: an existing file stays untouched and is reported as
    // taken.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0)
        return errno == EEXIST ? new_file_outcome{new_file_result::taken}
                               : new_file_outcome{new_file_result::failed, errno};
    int error = write_whole(bytes, size, [fd](const char* data, std::size_t room, std::size_t& written) {
        const ssize_t n = ::write(fd, data, room);
        if (n < 0) return errno;
        written = static_cast<std::size_t>(n);
        return 0;
    });
    // The first error is kept: a close's counts only after a write that gave none.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        unlink(path.c_str());
        return {new_file_result::failed, error};
    }
    return {new_file_result::written};
}

// Read and write for the owner alone, whatever the argument.
unsigned copy_permissions(const char*) { return 0600; }
