#include "data/kept_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/linux/read_descriptor.h"

namespace {

bool own_file_of(const struct stat& st, std::size_t size) {
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_size == static_cast<off_t>(size);
}

bool same_file(const struct stat& st, const kept_file& file) {
    return static_cast<std::uint64_t>(st.st_dev) == file.identity[0] &&
           static_cast<std::uint64_t>(st.st_ino) == file.identity[1];
}

// The folder as a descriptor; its own path may lead through links (a home
// folder often is one), the name in it may not.
int open_folder(const char* folder) { return ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

bool read_kept_file(const char* folder, const char* name, std::size_t size, kept_file& file) {
    const int dir = open_folder(folder);
    if (dir < 0) return false;
    struct stat named {
    }, opened{};
    // Looked at before it is opened: opening a FIFO or a device could wait or do something.
    int fd = -1;
    if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && own_file_of(named, size)) {
        fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    close(dir);
    if (fd < 0) return false;
    // Another file may have taken the name in between: only the one looked at counts.
    bool read = fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
                own_file_of(opened, size) && read_descriptor(fd, file.bytes, size + 1);
    close(fd);
    read = read && file.bytes.size() == size;
    if (!read) return false;
    file.modified = static_cast<std::int64_t>(opened.st_mtim.tv_sec) * 1000000000 + opened.st_mtim.tv_nsec;
    file.identity[0] = static_cast<std::uint64_t>(opened.st_dev);
    file.identity[1] = static_cast<std::uint64_t>(opened.st_ino);
    return true;
}

bool remove_kept_file(const char* folder, const char* name, const kept_file& file) {
    const int dir = open_folder(folder);
    if (dir < 0) return false;
    struct stat named {};
    const bool removed = fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode) &&
                         same_file(named, file) && unlinkat(dir, name, 0) == 0;
    close(dir);
    return removed;
}
