/*
 * Reads at most limit bytes of a regular file into contents, refusing other kinds of file once
 * they are open.
 */
#include "data/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool read_file(const char* name, std::string& contents, std::size_t limit) {
    // Without blocking: a FIFO must not hang the program before it is refused.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Asked of the open descriptor, not the name, so the file checked is the very one that is
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    contents.assign(limit, '\0');
    std::size_t got = 0;
    // One read may bring fewer bytes than asked for, so it is repeated until the limit is reached
    // or no more comes.
    while (got < limit) {
        const ssize_t n = ::read(fd, contents.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unfilled zeros. Exactly limit bytes can also mean that the file goes on.
    contents.resize(got);
    close(fd);
    return true;
}
