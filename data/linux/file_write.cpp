#include "data/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "data/bounded_read.h"
#include "data/linux/backup_file.h"
#include "data/linux/file_calls.h"
#include "data/linux/file_lookup.h"
#include "data/linux/proc_path.h"
#include "data/linux/temp_name_taking.h"
#include "data/scenario_image.h"

namespace {

// A transient fault copying an attribute (an interrupted call, a device or
// quota that fails for a moment) is tried this many times before the save fails.
constexpr int ATTRIBUTE_TRIES = 5;
constexpr int LOCK_WAIT_MS = 5000, LOCK_PAUSE_MS = 10;

// How an attempt to put a new file in the old one's place ended. Refused means
// the folder or the file's owner would not have it, found out before anything
// was changed, so the file can still be rewritten in place. Unsynced: in
// place, but the folder's sync failed. Changed: another program wrote the
// file since the caller saw it. Failed and refused leave errno saying why.
enum class attempt { done, failed, refused, unsynced, changed };

bool refuses(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

bool transient(int error) {
    return error == EINTR || error == EAGAIN || error == EIO || error == ENOSPC || error == EDQUOT || error == ENOMEM;
}

// The temporary file a signal handler must remove: a descriptor of its folder
// and its name there, or -1 while there is none.
volatile std::sig_atomic_t unfinished_dir = -1;
char unfinished_name[TEMP_NAME_SIZE];
volatile std::sig_atomic_t replaced = 0;
// For the handler, set while the new file is exchanged with the old one: the
// new file, the old one, and the name that keeps what the exchange brings out
// (NAME~).
volatile std::sig_atomic_t exchanging = 0;
struct stat unfinished_new = {};
struct stat unfinished_old = {};
char unfinished_backup[TEMP_NAME_SIZE + 1];

struct new_file {
    int fd = -1;
    int lock = -1;                   // the same open file, holding its lock until the rename is done
    char name[TEMP_NAME_SIZE] = "";  // empty while it has none
};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What name in dir holds now, as file_stamp tells it.
bool stamp_at(int dir, const char* name, file_stamp& stamp) {
    struct stat named {};
    if (fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return false;
    stamp.known = true;
    stamp.size = static_cast<std::uint64_t>(named.st_size);
    stamp.modified = static_cast<std::int64_t>(named.st_mtim.tv_sec) * 1000000000 + named.st_mtim.tv_nsec;
    stamp.head.clear();
    stamp.head_read = false;
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;  // one the user may write but not read
    struct stat opened {};
    stamp.head_read = fstat(fd, &opened) == 0 && same_file(opened, named) &&
                      read_bounded(stamp.head, IMAGE_SIZE, [fd](char* buffer, std::size_t room) {
                          ssize_t n = 0;
                          do n = ::read(fd, buffer, room);
                          while (n < 0 && errno == EINTR);
                          return n;
                      });
    close(fd);
    return true;
}

// Whether the file under name is no longer what the caller expected; one that is gone is not.
bool changed_since(int dir, const char* name, const file_stamp* expected) {
    file_stamp now;
    return expected != nullptr && expected->known && stamp_at(dir, name, now) && stamp_differs(*expected, now);
}

// The temporary files of writers killed outright, which no handler removed:
// those of this file, of the user's own, regular, of the image's size, that
// no living writer holds a lock on. Runs only with the folder's lock held, so
// no other save is making one meanwhile.
void remove_abandoned_files(int dir, const char* base) {
    const int list = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = list >= 0 ? fdopendir(list) : nullptr;
    if (entries == nullptr && list >= 0) close(list);
    while (entries != nullptr) {
        const dirent* e = readdir(entries);
        if (e == nullptr) break;
        struct stat named = {}, held = {};
        // Looked at before it is opened: opening a device could do something.
        if (!is_temp_name(e->d_name, base) || fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != geteuid() || named.st_size != static_cast<off_t>(IMAGE_SIZE)) {
            continue;
        }
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (fstat(fd, &held) == 0 && same_file(held, named) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, held)) {
            unlinkat(dir, e->d_name, 0);
        }
        close(fd);
    }
    if (entries != nullptr) closedir(entries);
}

// The lock that tells a later save this file's writer is alive, on a second
// descriptor, as the first is closed (and checked) before the rename.
bool hold_lock(new_file& file) {
    if (flock(file.fd, LOCK_EX) != 0) return true;  // no locks here, so no save removes it either
    file.lock = fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    return file.lock >= 0;
}

void note_unfinished(int dir, const char* name) {
    std::memcpy(unfinished_name, name, TEMP_NAME_SIZE);
    unfinished_dir = dir;
}

// The new file made under a free temporary name with make(name), noted for a signal handler.
template <typename make_under>
bool under_temp_name(int dir, const char* base, new_file& file, make_under make) {
    return ::under_temp_name(file.name, base, make, [dir](const char* name) { note_unfinished(dir, name); });
}

// An unnamed file needs a name before it can replace another: a link cannot.
bool name_unnamed(int dir, const char* base, new_file& file) {
    char path[32];
    proc_path(file.fd, path);
    return under_temp_name(dir, base, file, [&](const char* name) {
        return file_ops.linkat(AT_FDCWD, path, dir, name, AT_SYMLINK_FOLLOW) == 0;
    });
}

// A new file in the folder dir. Where the system allows, it has no name until
// it is complete, so that nothing is left behind even when the program is
// killed; elsewhere it has a temporary name from the start.
bool make_new_file(int dir, const char* base, mode_t mode, new_file& file) {
    file.fd = file_ops.openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (file.fd >= 0) {
        char path[32];
        proc_path(file.fd, path);
        if (access(path, F_OK) == 0) return hold_lock(file);
        close(std::exchange(file.fd, -1));  // without /proc it could never be given a name
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;  // the folder refuses it, or is full: a named one would fare no better
    }
    return under_temp_name(dir, base, file,
                           [&](const char* name) {
                               file.fd = file_ops.openat(dir, name,
                                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
                               return file.fd >= 0;
                           }) &&
           hold_lock(file);
}

// What an exchange brought out under the new file's temporary name: the old
// file, which goes (where it is kept, NAME~ has it already), or another
// writer's that replaced it after the comparison, which is kept as NAME~ so
// that nothing is lost. Async-signal-safe, for remove_unfinished_file.
void settle_what_came_out(int dir, const struct stat& out) {
    if (out.st_dev == unfinished_old.st_dev && out.st_ino == unfinished_old.st_ino) {
        unlinkat(dir, unfinished_name, 0);
    } else {
        renameat(dir, unfinished_name, dir, unfinished_backup);
    }
}

// The new file in the old one's place. Exchanged with it where the system can
// (renameat2, RENAME_EXCHANGE), so that a file another writer put there after
// the comparison is not lost; renamed over it elsewhere. Where nothing stands
// there (any more) and the caller compares, the name is taken only while it is
// free (RENAME_NOREPLACE): a file another writer made meanwhile fails it with
// EEXIST, as changed.
bool put_in_place(int dir, const new_file& file, const char* name, const struct stat* old, bool compared) {
    if (old != nullptr) {
        unfinished_old = *old;
        const std::size_t length = std::strlen(name);
        std::memcpy(unfinished_backup, name, length);
        std::memcpy(unfinished_backup + length, "~", 2);
        fstatat(dir, file.name, &unfinished_new, AT_SYMLINK_NOFOLLOW);
        exchanging = 1;
        if (file_ops.renameat(dir, file.name, dir, name, RENAME_EXCHANGE) == 0) {
            struct stat out {};
            replaced = 1;
            if (fstatat(dir, file.name, &out, AT_SYMLINK_NOFOLLOW) == 0) settle_what_came_out(dir, out);
            exchanging = 0;
            return true;
        }
        exchanging = 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) return false;
    }
    if (compared && (old == nullptr || errno == ENOENT)) {
        if (file_ops.renameat(dir, file.name, dir, name, RENAME_NOREPLACE) == 0) return true;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    }
    return file_ops.renameat(dir, file.name, dir, name, 0) == 0;
}

// Keeps errno.
attempt discard(int dir, new_file& file, attempt a) {
    const int error = errno;
    if (file.fd >= 0) close(file.fd);
    if (file.name[0] != '\0') unlinkat(dir, file.name, 0);
    if (file.lock >= 0) close(file.lock);
    unfinished_dir = -1;
    errno = error;
    return a;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = file_ops.write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The old file's attributes onto the new one. Refused where one cannot be
// given to a new file at all; failed where a transient fault outlasts its tries.
attempt copy_attributes_to(int from, int to) {
    for (int tries = 1;; ++tries) {
        if (file_ops.copy_attributes(from, to) == 0) return attempt::done;
        if (!transient(errno)) return attempt::refused;
        if (tries == ATTRIBUTE_TRIES) return attempt::failed;
    }
}

// A new file in the folder, written, synced and then renamed to name; then the
// folder is synced, since the rename lasts only once it is on disk. A new file
// that stands in for an old one gets its owner, group, bits and attributes, or
// is not used. The old file is kept as NAME~ before the rename, where the
// caller asks for it.
attempt put_new_file(int dir, const found_file& found, std::string_view bytes, const file_stamp* expected,
                     old_file kept, const char* temp_base) {
    const char* name = found.name.c_str();
    const struct stat* old = found.fd >= 0 ? &found.st : nullptr;
    new_file file;
    if (!make_new_file(dir, temp_base, old != nullptr ? 0600 : 0666, file)) {
        return refuses(errno) ? attempt::refused : attempt::failed;
    }
    // Owner and group first, as changing them clears the set-ID bits; the bits
    // after the data, as a write by an unprivileged user clears them too.
    if (old != nullptr && fchown(file.fd, old->st_uid, old->st_gid) != 0) {
        return discard(dir, file, errno == EPERM ? attempt::refused : attempt::failed);
    }
    if (!write_all(file.fd, bytes) || (old != nullptr && fchmod(file.fd, old->st_mode & 07777) != 0)) {
        return discard(dir, file, attempt::failed);
    }
    if (old != nullptr) {
        const attempt copied = copy_attributes_to(found.fd, file.fd);
        if (copied != attempt::done) return discard(dir, file, copied);
    }
    if (file_ops.fsync(file.fd) != 0 || (file.name[0] == '\0' && !name_unnamed(dir, temp_base, file)) ||
        file_ops.close(std::exchange(file.fd, -1)) != 0) {
        return discard(dir, file, attempt::failed);
    }
    if (changed_since(dir, name, expected)) return discard(dir, file, attempt::changed);
    const bool backup = old != nullptr && kept == old_file::keep && keep_backup(dir, name, *old);
    if (!put_in_place(dir, file, name, old, expected != nullptr)) {
        const int error = errno;
        if (backup) drop_backup(dir, name, *old);
        errno = error;
        if (error == EEXIST) return discard(dir, file, attempt::changed);
        return discard(dir, file, refuses(error) ? attempt::refused : attempt::failed);
    }
    unfinished_dir = -1;
    replaced = 1;
    if (file.lock >= 0) close(file.lock);
    return file_ops.fsync(dir) == 0 ? attempt::done : attempt::unsynced;
}

// Whether names other than its own and its backup's see the file: those must
// go on seeing it. A NAME~ that is the file itself is what a save ended
// between the backup and the rename left.
bool has_other_names(int dir, const found_file& found) {
    if (found.st.st_nlink <= 1) return false;
    struct stat backup {};
    const std::string backup_name = found.name + "~";
    const bool backup_is_it = fstatat(dir, backup_name.c_str(), &backup, AT_SYMLINK_NOFOLLOW) == 0 &&
                              same_file(backup, found.st);
    return found.st.st_nlink > (backup_is_it ? 2u : 1u);
}

// A write past the file-size limit stops part-way, which over the old contents
// would leave them torn.
bool within_size_limit(std::size_t size) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size) return true;
    errno = EFBIG;
    return false;
}

// The fallback that needs no new file: the image has a fixed size, so writing
// over the old contents leaves no moment in which the file is empty.
file_outcome rewrite_in_place(int& fd, std::string_view bytes) {
    bool synced = within_size_limit(bytes.size());
    if (synced) replaced = 1;
    synced = synced && write_all(fd, bytes) && file_ops.ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
             file_ops.fsync(fd) == 0;
    const int error = errno;
    const bool closed = file_ops.close(std::exchange(fd, -1)) == 0;
    if (synced && closed) return {file_result::done};
    return failed_with(file_result::cannot_write, synced ? errno : error);
}

// The lock that makes saves take turns: the folder's, or where that cannot
// be had, the file's. A save takes milliseconds: one that holds it for
// seconds is stopped or hung, and is not waited for.
enum class turn { held, none, busy };

turn take_turn(int fd) {
    for (int waited = 0;; waited += LOCK_PAUSE_MS) {
        if (file_ops.flock(fd, LOCK_EX | LOCK_NB) == 0) return turn::held;
        if (errno != EWOULDBLOCK && errno != EINTR) return turn::none;  // no such locks here
        if (waited >= LOCK_WAIT_MS) return turn::busy;
        file_ops.pause(LOCK_PAUSE_MS);
    }
}

file_outcome write_locked(found_file& found, int dir, int folder_error, bool locked, std::string_view bytes,
                          const file_stamp* expected, old_file kept, const char* temp_base) {
    // Opening the old file for writing asks the system exactly what a plain
    // overwrite would: a file the user may not write is left alone.
    if (!open_found(found, O_WRONLY)) {
        // Out of descriptors, nothing was touched, but the file is not one the user may not write.
        const int error = errno;
        return failed_with(error == EMFILE || error == ENFILE ? file_result::cannot_write : file_result::cannot_open,
                           error);
    }
    // Where the folder cannot be locked (it cannot be read, or its file
    // system keeps no lock on a folder), saves take turns on the file itself:
    // each locks the file under the name as it opened it, and one that waited
    // while another replaced it finds it changed below. Only a file not yet
    // made has nothing to lock.
    if (!locked && found.fd >= 0 && take_turn(found.fd) == turn::busy) {
        return {file_result::cannot_write, file_fault::busy};
    }
    if (dir < 0) {
        // A folder that cannot be read cannot be synced: the file is only written in place.
        if (!refuses(folder_error)) return failed_with(file_result::cannot_write, folder_error);
        if (found.fd < 0) return failed_with(file_result::cannot_open, folder_error);
        if (changed_since(found.dir, found.name.c_str(), expected)) return {file_result::changed};
        return rewrite_in_place(found.fd, bytes);
    }
    // What writers killed outright left goes first: a backup on its way is
    // another name of the file, which would count as one of its own below.
    if (locked) {
        remove_abandoned_files(dir, temp_base);
        if (found.fd >= 0) fstat(found.fd, &found.st);
    }
    if (found.fd < 0 || !has_other_names(dir, found)) {
        switch (put_new_file(dir, found, bytes, expected, kept, temp_base)) {
            case attempt::done: return {file_result::done};
            case attempt::failed: return failed_with(file_result::cannot_write, errno);
            case attempt::unsynced: return failed_with(file_result::not_synced, errno);
            case attempt::changed: return {file_result::changed};
            case attempt::refused: break;
        }
        if (found.fd < 0) return failed_with(file_result::cannot_open, errno);
    }
    if (changed_since(dir, found.name.c_str(), expected)) return {file_result::changed};
    return rewrite_in_place(found.fd, bytes);
}

}  // namespace

file_outcome write_file(found_file& found, std::string_view bytes, const file_stamp* expected, old_file kept,
                        std::string_view temp_base) {
    replaced = 0;
    const std::string base(temp_base.empty() ? std::string_view(found.name) : temp_base);
    // Read access, as only so can the folder be synced and locked.
    const int dir = ::openat(found.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folder_error = errno;
    const turn lock = dir >= 0 ? take_turn(dir) : turn::none;
    const file_outcome outcome = lock == turn::busy ? file_outcome{file_result::cannot_write, file_fault::busy}
                                                    : write_locked(found, dir, folder_error, lock == turn::held, bytes,
                                                                   expected, kept, base.c_str());
    if (dir >= 0) close(dir);  // and with it the lock
    return outcome;
}

bool stamp_file(found_file& found, file_stamp& stamp) {
    stamp = {};
    return found.dir >= 0 && stamp_at(found.dir, found.name.c_str(), stamp);
}

// The read left what it opened in found.st.
bool stamp_read_file(const found_file& found, const std::string& head, file_stamp& stamp) {
    stamp = {};
    if (!S_ISREG(found.st.st_mode)) return false;
    stamp.known = true;
    stamp.size = static_cast<std::uint64_t>(found.st.st_size);
    stamp.modified = static_cast<std::int64_t>(found.st.st_mtim.tv_sec) * 1000000000 + found.st.st_mtim.tv_nsec;
    stamp.head = head.substr(0, IMAGE_SIZE);
    stamp.head_read = true;
    return true;
}

void remove_unfinished_file() {
    const int dir = unfinished_dir;
    struct stat named {};
    if (dir < 0) {
    } else if (fstatat(dir, unfinished_name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        // Gone from under its name: a signal came just after the rename took it.
        if (errno == ENOENT) replaced = 1;
    } else if (!exchanging || (named.st_dev == unfinished_new.st_dev && named.st_ino == unfinished_new.st_ino)) {
        unlinkat(dir, unfinished_name, 0);  // not yet in place
    } else {
        replaced = 1;  // exchanged: what stood there came out under its name
        settle_what_came_out(dir, named);
    }
    remove_unfinished_backup();
}

bool file_was_replaced() { return replaced != 0; }
