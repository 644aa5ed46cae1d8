#include "data/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/linux/file_lookup.h"

bool read_file(const char* name, std::string& contents, std::size_t limit, std::uint64_t& size) {
    found_file file;
    if (!find_file(name, O_RDONLY, file)) return false;
    if (file.fd < 0) {
        errno = ENOENT;
        return false;
    }
    size = static_cast<std::uint64_t>(file.st.st_size);
    contents.assign(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
        const ssize_t n = ::read(file.fd, contents.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    contents.resize(got);
    return true;
}

bool read_file(const char* name, std::string& contents, std::size_t limit) {
    std::uint64_t size = 0;
    return read_file(name, contents, limit, size);
}

bool file_exists(const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 || errno != ENOENT;
}
