#include "data/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "console/terminal.h"
#include "data/linux/backup_file.h"
#include "data/linux/file_attributes.h"
#include "data/linux/file_calls.h"
#include "data/linux/file_lookup.h"
#include "data/linux/proc_path.h"

namespace {

constexpr char TEMP_PREFIX[] = ".zerariri-";
constexpr int TEMP_LETTERS = 6;
constexpr int TEMP_NAME_TRIES = 100;

// How an attempt to put a new file in the old one's place ended. Refused means
// the folder or the file's owner would not have it, found out before anything
// was changed, so the file can still be rewritten in place. Unsynced: in
// place, but the folder's sync failed.
enum class attempt { done, failed, refused, unsynced };

bool refuses(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

// The temporary file a signal handler must remove: a descriptor of its folder
// and its name there, or -1 while there is none.
volatile std::sig_atomic_t unfinished_dir = -1;
char unfinished_name[TEMP_NAME_SIZE];
static_assert(TEMP_NAME_SIZE == sizeof TEMP_PREFIX + TEMP_LETTERS);

// Held around giving the new file a name and noting that name, so that no
// signal can end the program between the two.
sigset_t hold_signals() {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    return before;
}

void release_signals(const sigset_t& before) { sigprocmask(SIG_SETMASK, &before, nullptr); }

struct new_file {
    int fd = -1;
    int lock = -1;                           // the same open file, holding its lock until the rename is done
    char name[sizeof unfinished_name] = "";  // empty while it has none
};

bool is_temp_name(const char* name) {
    if (std::strncmp(name, TEMP_PREFIX, sizeof TEMP_PREFIX - 1) != 0) return false;
    const char* letters = name + sizeof TEMP_PREFIX - 1;
    for (int i = 0; i < TEMP_LETTERS; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(letters[i]))) return false;
    }
    return letters[TEMP_LETTERS] == '\0';
}

// The temporary files of writers killed outright, which no handler removed:
// the user's own, of the right name, that no living writer holds a lock on.
// While a writer makes a named one, before it holds the lock, it holds the
// folder's lock shared, so the folder's lock held here keeps that moment out.
void remove_abandoned_files(int dir) {
    if (flock(dir, LOCK_EX | LOCK_NB) != 0) return;  // a writer is making its file: another save will see to it
    const int list = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = list >= 0 ? fdopendir(list) : nullptr;
    if (entries == nullptr && list >= 0) close(list);
    while (entries != nullptr) {
        const dirent* e = readdir(entries);
        if (e == nullptr) break;
        struct stat named = {}, held = {};
        // Looked at before it is opened: opening a device could do something.
        if (!is_temp_name(e->d_name) || fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode) || named.st_uid != geteuid()) {
            continue;
        }
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (fstat(fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dir, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlinkat(dir, e->d_name, 0);
        }
        close(fd);
    }
    if (entries != nullptr) closedir(entries);
    flock(dir, LOCK_UN);
}

// The lock that tells a later save this file's writer is alive, on a second
// descriptor, as the first is closed (and checked) before the rename.
bool hold_lock(new_file& file) {
    if (flock(file.fd, LOCK_EX) != 0) return true;  // no locks here, so no save removes it either
    file.lock = fcntl(file.fd, F_DUPFD_CLOEXEC, 0);
    return file.lock >= 0;
}
}  // namespace

void make_temp_name(char* name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long state = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    state = state * 6364136223846793005ull + static_cast<unsigned long long>(now.tv_nsec) + getpid();
    std::snprintf(name, sizeof unfinished_name, "%s", TEMP_PREFIX);
    unsigned long long bits = state;
    for (int i = 0; i < TEMP_LETTERS; ++i, bits /= sizeof letters - 1) {
        name[sizeof TEMP_PREFIX - 1 + i] = letters[bits % (sizeof letters - 1)];
    }
}

namespace {

void note_unfinished(int dir, const char* name) {
    std::snprintf(unfinished_name, sizeof unfinished_name, "%s", name);
    unfinished_dir = dir;
}

// Tries temporary names until one is free, making the file under it with
// make(name) and noting the name for a signal handler in the same breath.
template <typename make_under>
bool under_temp_name(int dir, new_file& file, make_under make) {
    for (int tries = 0; tries < TEMP_NAME_TRIES; ++tries) {
        make_temp_name(file.name);
        const sigset_t before = hold_signals();
        const bool made = make(file.name);
        if (made) note_unfinished(dir, file.name);
        release_signals(before);
        if (made) return true;
        if (errno != EEXIST) break;
    }
    file.name[0] = '\0';
    return false;
}

// An unnamed file needs a name before it can replace another: a link cannot.
bool name_unnamed(int dir, new_file& file) {
    char path[32];
    proc_path(file.fd, path);
    return under_temp_name(dir, file, [&](const char* name) {
        return file_ops.linkat(AT_FDCWD, path, dir, name, AT_SYMLINK_FOLLOW) == 0;
    });
}

// A new file in the folder dir. Where the system allows, it has no name until
// it is complete, so that nothing is left behind even when the program is
// killed; elsewhere it has a temporary name from the start.
bool make_new_file(int dir, mode_t mode, new_file& file) {
    file.fd = file_ops.openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (file.fd >= 0) {
        char path[32];
        proc_path(file.fd, path);
        if (access(path, F_OK) == 0) return hold_lock(file);
        close(std::exchange(file.fd, -1));  // without /proc it could never be given a name
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return false;  // the folder refuses it, or is full: a named one would fare no better
    }
    const bool folder_held = flock(dir, LOCK_SH) == 0;
    const bool made = under_temp_name(dir, file,
                                      [&](const char* name) {
                                          file.fd = file_ops.openat(
                                              dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
                                          return file.fd >= 0;
                                      }) &&
                      hold_lock(file);
    const int error = errno;
    if (folder_held) flock(dir, LOCK_UN);
    errno = error;
    return made;
}

attempt discard(int dir, new_file& file, attempt a) {
    if (file.fd >= 0) close(file.fd);
    if (file.name[0] != '\0') unlinkat(dir, file.name, 0);
    if (file.lock >= 0) close(file.lock);
    unfinished_dir = -1;
    return a;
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

// A new file in the folder, written, synced and then renamed to name; then the
// folder is synced, since the rename lasts only once it is on disk. A new file
// that stands in for an old one gets its owner, group, bits and attributes, or
// is not used; the old one is kept as NAME~ where the caller asks for it.
attempt put_new_file(int dir, const std::string& name, const found_file& found, std::string_view bytes, old_file kept) {
    const struct stat* old = found.fd >= 0 ? &found.st : nullptr;
    new_file file;
    if (!make_new_file(dir, old != nullptr ? 0600 : 0666, file)) {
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
    if (old != nullptr && !copy_attributes(found.fd, file.fd)) return discard(dir, file, attempt::refused);
    if (file_ops.fsync(file.fd) != 0 || (file.name[0] == '\0' && !name_unnamed(dir, file)) ||
        file_ops.close(std::exchange(file.fd, -1)) != 0) {
        return discard(dir, file, attempt::failed);
    }
    pending_backup backup;
    if (old != nullptr && kept == old_file::keep) {
        // The backup's temporary name is another name of the old file: its lock
        // tells a save beside this one that the name is not a dead writer's.
        flock(found.fd, LOCK_EX | LOCK_NB);
        start_backup(dir, name.c_str(), *old, backup);
    }
    const bool renamed = file_ops.renameat(dir, file.name, dir, name.c_str()) == 0;
    finish_backup(dir, name.c_str(), backup, renamed);
    if (!renamed) {
        return discard(dir, file, refuses(errno) ? attempt::refused : attempt::failed);
    }
    unfinished_dir = -1;
    if (file.lock >= 0) close(file.lock);
    return file_ops.fsync(dir) == 0 ? attempt::done : attempt::unsynced;
}

void sweep_folder(found_file& found) {
    const int dir = ::openat(found.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    remove_abandoned_files(dir);
    close(dir);
    if (found.fd >= 0) fstat(found.fd, &found.st);
}

attempt replace(const found_file& found, std::string_view bytes, old_file kept) {
    // Read access, as only so can the folder be synced.
    const int dir = ::openat(found.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return refuses(errno) ? attempt::refused : attempt::failed;
    const attempt a = put_new_file(dir, found.name, found, bytes, kept);
    close(dir);
    return a;
}

// A write past the file-size limit stops part-way, which over the old contents
// would leave them torn.
bool within_size_limit(std::size_t size) {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size;
}

// The fallback that needs no new file: the image has a fixed size, so writing
// over the old contents leaves no moment in which the file is empty.
write_result rewrite_in_place(int& fd, std::string_view bytes) {
    const bool synced = within_size_limit(bytes.size()) && write_all(fd, bytes) &&
                        file_ops.ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && file_ops.fsync(fd) == 0;
    const bool closed = file_ops.close(std::exchange(fd, -1)) == 0;
    return synced && closed ? write_result::written : write_result::cannot_write;
}

}  // namespace

write_result write_file(found_file& found, std::string_view bytes, old_file kept) {
    on_ending_signal_cleanup(remove_unfinished_file);  // before any new file exists
    // Opening the old file for writing asks the system exactly what a plain
    // overwrite would: a file the user may not write is left alone.
    if (!open_found(found, O_WRONLY)) {
        // Out of descriptors, nothing was touched, but the file is not one the user may not write.
        return errno == EMFILE || errno == ENFILE ? write_result::cannot_write : write_result::cannot_open;
    }
    // What writers killed outright left goes first: a backup on its way is
    // another name of the file, which would count as one of its own below.
    sweep_folder(found);
    // Other names of the file must go on seeing it.
    if (found.fd >= 0 && found.st.st_nlink > 1) return rewrite_in_place(found.fd, bytes);
    switch (replace(found, bytes, kept)) {
        case attempt::done: return write_result::written;
        case attempt::failed: return write_result::cannot_write;
        case attempt::unsynced: return write_result::not_synced;
        case attempt::refused: break;
    }
    return found.fd >= 0 ? rewrite_in_place(found.fd, bytes) : write_result::cannot_open;
}

void remove_unfinished_file() {
    const int dir = unfinished_dir;
    if (dir >= 0) unlinkat(dir, unfinished_name, 0);
    remove_unfinished_backup();
}
