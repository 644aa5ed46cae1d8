#include "data/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "data/file_calls.h"

namespace fs = std::filesystem;

namespace {

constexpr int MAX_LINK_HOPS = 40;  // the kernel gives up after as many

// How an attempt to put a new file in the old one's place ended. Refused means
// it could not go ahead before anything was changed, so the file can still be
// rewritten in place.
enum class attempt { done, failed, refused };

// The file a name finally stands for. Replacing that one, not the name, keeps
// a symbolic link a link.
fs::path link_target(const fs::path& name) {
    fs::path target = name;
    std::error_code error;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = target.parent_path() / next;
    }
    return target;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = file_ops.write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t creation_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the new file what a file opened for writing would have: the old
// file's bits and, where the system lets us, its owner; for a file that did
// not exist, the bits that creating it would give.
bool take_attributes(int fd, const struct stat* old) {
    if (old == nullptr) return fchmod(fd, creation_mode()) == 0;
    // Owner first: changing it may clear the set-user-ID and set-group-ID bits.
    if (fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM) return false;
    return fchmod(fd, old->st_mode & 07777) == 0;
}

attempt abandon(const std::string& temp, int dir_fd, attempt a) {
    unlink(temp.c_str());
    close(dir_fd);
    return a;
}

bool refuses_replacing(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

// A new file beside the target, written and synced, then renamed over it; then
// the directory is synced, since the rename lasts only once it is on disk.
attempt replace_file(const fs::path& target, const struct stat* old, std::string_view bytes) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int dir_fd = file_ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return attempt::refused;
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = file_ops.make_temp(temp.data());
    if (fd < 0) {
        close(dir_fd);
        return attempt::refused;
    }

    if (!write_all(fd, bytes)) {
        close(fd);
        return abandon(temp, dir_fd, attempt::failed);
    }
    // After the data: a write by an unprivileged user clears the set-ID bits.
    if (!take_attributes(fd, old)) {
        close(fd);
        return abandon(temp, dir_fd, attempt::refused);
    }
    const bool synced = file_ops.fsync(fd) == 0;
    const bool closed = file_ops.close(fd) == 0;
    if (!synced || !closed) return abandon(temp, dir_fd, attempt::failed);
    if (file_ops.rename(temp.c_str(), target.c_str()) != 0) {
        return abandon(temp, dir_fd, refuses_replacing(errno) ? attempt::refused : attempt::failed);
    }
    const bool dir_synced = file_ops.fsync(dir_fd) == 0;
    close(dir_fd);
    return dir_synced ? attempt::done : attempt::failed;
}

// The fallback that needs no new file: the image has a fixed size, so writing
// over the old contents leaves no moment in which the file is empty.
write_result rewrite_in_place(int fd, std::string_view bytes) {
    const bool synced = write_all(fd, bytes) && file_ops.ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                        file_ops.fsync(fd) == 0;
    const bool closed = file_ops.close(fd) == 0;
    return synced && closed ? write_result::written : write_result::cannot_write;
}

write_result result_of(attempt a) { return a == attempt::done ? write_result::written : write_result::cannot_write; }

}  // namespace

write_result write_file(const char* name, std::string_view bytes) {
    const fs::path target = link_target(name);
    // Opening the old file for writing asks the system exactly what a plain
    // overwrite would: a file the user may not write is left alone.
    const int fd = file_ops.open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return write_result::cannot_open;
    if (fd < 0) {
        const attempt a = replace_file(target, nullptr, bytes);
        return a == attempt::refused ? write_result::cannot_open : result_of(a);
    }

    struct stat old {};
    // Other names of the file must go on seeing it, and a device or a pipe
    // cannot be stood in for by a new file.
    if (fstat(fd, &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1) {
        const attempt a = replace_file(target, &old, bytes);
        if (a != attempt::refused) {
            close(fd);
            return result_of(a);
        }
    }
    return rewrite_in_place(fd, bytes);
}
