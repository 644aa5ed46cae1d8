/*
 * Creates a file that must not exist yet and leaves it either complete or removed. O_EXCL makes
 * the check and the creation one step, so an existing file is reported as taken, never
 * overwritten.
 */
#include "data/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

new_file_outcome write_new_file(const char* folder, const char* name, const char* bytes, std::size_t size,
                                unsigned mode) {
    const std::string path = std::string(folder) + "/" + name;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0)
        return errno == EEXIST ? new_file_outcome{new_file_result::taken}
                               : new_file_outcome{new_file_result::failed, errno};
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        // A short write is no failure: the loop goes on from the bytes done.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Kept before close and unlink can replace it.
    const int error = errno;
    if (close(fd) != 0 || done < size) {
        unlink(path.c_str());
        return {new_file_result::failed, error != 0 ? error : EIO};
    }
    return {new_file_result::written};
}

unsigned copy_permissions(const char*) { return 0600; }
