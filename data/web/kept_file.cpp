#include "data/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "data/bounded_read.h"

// The page's files live only as long as the page: a copy kept by an earlier
// visit is in the browser's storage, which the page itself offers back.
// What this finds is what the page wrote since it was opened.
namespace {

std::string path_in(const char* folder, const char* name) { return std::string(folder) + "/" + name; }

bool regular_of(const struct stat& st, std::size_t size) {
    return S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(size);
}

}  // namespace

bool read_kept_file(const char* folder, const char* name, std::size_t size, kept_file& file) {
    const std::string path = path_in(folder, name);
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !regular_of(st, size)) return false;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool read = read_bounded(file.bytes, size + 1, [fd](char* buffer, std::size_t room) {
        return static_cast<long long>(::read(fd, buffer, room));
    });
    close(fd);
    if (!read || file.bytes.size() != size) return false;
    file.modified = static_cast<std::int64_t>(st.st_mtime);
    file.identity[1] = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool remove_kept_file(const char* folder, const char* name, const kept_file& file) {
    const std::string path = path_in(folder, name);
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<std::uint64_t>(st.st_ino) == file.identity[1] && unlink(path.c_str()) == 0;
}
