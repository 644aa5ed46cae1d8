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

#include "data/linux/backup_file.h"
#include "data/linux/file_calls.h"
#include "data/linux/file_lookup.h"
#include "data/linux/held_signals.h"
#include "data/linux/proc_path.h"
#include "data/linux/read_descriptor.h"
#include "data/save_calls.h"
#include "data/scenario_image.h"

namespace {

// All that a signal handler reads of a save under way (remove_unfinished_file,
// file_was_replaced), set before it may run.
struct for_signal_handlers {
    // The temporary file it must remove: a descriptor of its folder and its
    // name there, or -1 while there is none.
    volatile std::sig_atomic_t unfinished_dir = -1;
    char unfinished_name[TEMP_NAME_SIZE];
    volatile std::sig_atomic_t replaced = 0;
    // Set while the new file is exchanged with the old one: the new file, the
    // old one, and the name that keeps what the exchange brings out (NAME~).
    volatile std::sig_atomic_t exchanging = 0;
    struct stat unfinished_new = {};
    struct stat unfinished_old = {};
    char unfinished_backup[TEMP_NAME_SIZE + sizeof BACKUP_SUFFIX - 1];
};
for_signal_handlers handlers;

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
                      read_descriptor(fd, stamp.head, IMAGE_SIZE);
    close(fd);
    return true;
}

// The temporary files of writers killed outright, which no handler removed:
// those of this file, of the user's own, regular, of the image's size, that
// no living writer holds a lock on. Runs only with the folder's lock held, so
// no other save is making one meanwhile.
void remove_abandoned_files(int dir, std::string_view base) {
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

// What an exchange brought out under the new file's temporary name: the old
// file, which goes (where it is kept, NAME~ has it already), or another
// writer's that replaced it after the comparison, which is kept as NAME~ so
// that nothing is lost. Async-signal-safe, for remove_unfinished_file.
void settle_what_came_out(int dir, const struct stat& out) {
    if (out.st_dev == handlers.unfinished_old.st_dev && out.st_ino == handlers.unfinished_old.st_ino) {
        unlinkat(dir, handlers.unfinished_name, 0);
    } else {
        renameat(dir, handlers.unfinished_name, dir, handlers.unfinished_backup);
    }
}

// Whether names other than its own and its backup's see the file: those must
// go on seeing it. A NAME~ that is the file itself is what a save ended
// between the backup and the rename left.
bool has_other_names(int dir, const found_file& found) {
    if (found.st.st_nlink <= 1) return false;
    struct stat backup {};
    const std::string backup_name = found.name + BACKUP_SUFFIX;
    const bool backup_is_it = fstatat(dir, backup_name.c_str(), &backup, AT_SYMLINK_NOFOLLOW) == 0 &&
                              same_file(backup, found.st);
    return found.st.st_nlink > (backup_is_it ? 2u : 1u);
}

int error_unless(bool done) { return done ? 0 : errno; }

// A save's calls on Linux, on the file found and the folder that holds it,
// opened for reading, as only so can it be synced and locked.
class linux_save final : public save_calls {
public:
    explicit linux_save(found_file& found)
        : found(found), dir(::openat(found.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), folder_error(errno) {}
    ~linux_save() {
        if (dir >= 0) ::close(dir);  // and with it the lock
    }
    linux_save(const linux_save&) = delete;
    linux_save& operator=(const linux_save&) = delete;

    int try_lock(save_lock lock) override {
        const int fd = lock == save_lock::folder ? dir : found.fd;
        return fd < 0 ? ENOLCK : error_unless(file_ops.flock(fd, LOCK_EX | LOCK_NB) == 0);
    }
    void pause(unsigned milliseconds) override { file_ops.pause(milliseconds); }
    int open_old() override { return error_unless(open_found(found, O_WRONLY)); }
    bool old_exists() override { return found.fd >= 0; }
    int folder_refusal() override { return dir >= 0 ? 0 : folder_error; }
    void remove_abandoned(std::string_view base) override {
        remove_abandoned_files(dir, base);
        if (found.fd >= 0) fstat(found.fd, &found.st);
    }
    bool old_has_other_names() override { return has_other_names(dir, found); }
    void let_go_of_old() override {}
    int hold_old_again() override { return 0; }

    // Where the system allows, the new file has no name until it is complete;
    // without /proc it could never be given one.
    int make_unnamed(bool for_old) override {
        fd = file_ops.openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_for(for_old));
        if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
        char path[32];
        proc_path(fd, path);
        if (access(path, F_OK) == 0) return hold_lock();
        ::close(std::exchange(fd, -1));
        return EOPNOTSUPP;
    }
    int make_named(const char* taken, bool for_old) override {
        const int error = made_and_noted(
            [&] {
                fd = file_ops.openat(dir, taken, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     mode_for(for_old));
                return fd >= 0;
            },
            [&] { note_unfinished(taken); });
        return error != 0 ? error : hold_lock();
    }
    int name_unnamed(const char* taken) override {
        char path[32];
        proc_path(fd, path);
        return made_and_noted([&] { return file_ops.linkat(AT_FDCWD, path, dir, taken, AT_SYMLINK_FOLLOW) == 0; },
                              [&] { note_unfinished(taken); });
    }
    int give_owner() override { return error_unless(fchown(fd, found.st.st_uid, found.st.st_gid) == 0); }
    int give_mode() override { return error_unless(fchmod(fd, found.st.st_mode & 07777) == 0); }
    int copy_attributes() override { return error_unless(file_ops.copy_attributes(found.fd, fd) == 0); }
    int write(save_file file, const char* data, std::size_t size, std::size_t& written) override {
        const ssize_t n = file_ops.write(fd_of(file), data, size);
        if (n < 0) return errno;
        written = static_cast<std::size_t>(n);
        return 0;
    }
    int may_grow_to(std::size_t size) override {
        rlimit limit{};
        const bool within = getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
                            limit.rlim_cur >= size;
        return within ? 0 : EFBIG;
    }
    int cut_old(std::size_t size) override {
        return error_unless(file_ops.ftruncate(found.fd, static_cast<off_t>(size)) == 0);
    }
    int flush(save_file file) override { return error_unless(file_ops.fsync(fd_of(file)) == 0); }
    int close(save_file file) override {
        int& which = file == save_file::fresh ? fd : found.fd;
        return which < 0 ? 0 : error_unless(file_ops.close(std::exchange(which, -1)) == 0);
    }
    bool stamp(file_stamp& now) override { return stamp_at(found.dir, found.name.c_str(), now); }
    bool keep_backup() override { return ::keep_backup(dir, found.name.c_str(), found.st); }
    void settle_backup(bool placed) override {
        if (!placed) drop_backup(dir, found.name.c_str(), found.st);
    }
    int deliver(std::string_view) override { return 0; }
    int put_in_place(bool compared) override {
        if (!put_new_in_place(compared)) return errno;
        handlers.unfinished_dir = -1;
        handlers.replaced = 1;
        name[0] = '\0';
        if (lock >= 0) ::close(std::exchange(lock, -1));
        return 0;
    }
    int sync_folder() override { return error_unless(file_ops.fsync(dir) == 0); }
    void discard_new() override {
        if (fd >= 0) ::close(std::exchange(fd, -1));
        if (name[0] != '\0') unlinkat(dir, name, 0);
        name[0] = '\0';
        if (lock >= 0) ::close(std::exchange(lock, -1));
        handlers.unfinished_dir = -1;
    }
    void note_replaced() override { handlers.replaced = 1; }

private:
    int fd_of(save_file file) const { return file == save_file::fresh ? fd : found.fd; }
    // One that stands in for an old file gets its bits later.
    static mode_t mode_for(bool for_old) { return for_old ? 0600 : 0666; }

    // The lock that tells a later save this file's writer is alive, on a
    // second descriptor, as the first is closed (and checked) before the rename.
    int hold_lock() {
        if (flock(fd, LOCK_EX) != 0) return 0;  // no locks here, so no save removes it either
        lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        return error_unless(lock >= 0);
    }

    void note_unfinished(const char* taken) {
        std::memcpy(name, taken, TEMP_NAME_SIZE);
        std::memcpy(handlers.unfinished_name, taken, TEMP_NAME_SIZE);
        handlers.unfinished_dir = dir;
    }

    // Exchanged with the old file where the system can (renameat2,
    // RENAME_EXCHANGE), so that a file another writer put there after the
    // comparison is not lost; renamed over it elsewhere. Where nothing stands
    // there (any more) and the caller compares, the name is taken only while
    // it is free (RENAME_NOREPLACE): a file another writer made meanwhile
    // fails it with EEXIST, as changed.
    bool put_new_in_place(bool compared) {
        const char* target = found.name.c_str();
        if (found.fd >= 0) {
            handlers.unfinished_old = found.st;
            const std::size_t length = found.name.size();
            std::memcpy(handlers.unfinished_backup, target, length);
            std::memcpy(handlers.unfinished_backup + length, BACKUP_SUFFIX, sizeof BACKUP_SUFFIX);
            fstatat(dir, name, &handlers.unfinished_new, AT_SYMLINK_NOFOLLOW);
            handlers.exchanging = 1;
            if (file_ops.renameat(dir, name, dir, target, RENAME_EXCHANGE) == 0) {
                struct stat out {};
                handlers.replaced = 1;
                if (fstatat(dir, name, &out, AT_SYMLINK_NOFOLLOW) == 0) settle_what_came_out(dir, out);
                handlers.exchanging = 0;
                return true;
            }
            handlers.exchanging = 0;
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOENT) return false;
        }
        if (compared && (found.fd < 0 || errno == ENOENT)) {
            if (file_ops.renameat(dir, name, dir, target, RENAME_NOREPLACE) == 0) return true;
            if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        }
        return file_ops.renameat(dir, name, dir, target, 0) == 0;
    }

    found_file& found;
    const int dir;
    const int folder_error;
    int fd = -1;                     // the new file
    int lock = -1;                   // the same open file, holding its lock until the rename is done
    char name[TEMP_NAME_SIZE] = "";  // the new file's, while it has one
};

}  // namespace

file_outcome write_file(found_file& found, std::string_view bytes, const file_stamp* expected, old_file kept,
                        std::string_view temp_base) {
    handlers.replaced = 0;
    linux_save calls(found);
    return save_through(calls, bytes, expected, kept, temp_base.empty() ? std::string_view(found.name) : temp_base);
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
    const int dir = handlers.unfinished_dir;
    struct stat named {};
    if (dir < 0) {
    } else if (fstatat(dir, handlers.unfinished_name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        // Gone from under its name: a signal came just after the rename took it.
        if (errno == ENOENT) handlers.replaced = 1;
    } else if (!handlers.exchanging ||
               (named.st_dev == handlers.unfinished_new.st_dev && named.st_ino == handlers.unfinished_new.st_ino)) {
        unlinkat(dir, handlers.unfinished_name, 0);  // not yet in place
    } else {
        handlers.replaced = 1;  // exchanged: what stood there came out under its name
        settle_what_came_out(dir, named);
    }
    remove_unfinished_backup();
}

bool file_was_replaced() { return handlers.replaced != 0; }
