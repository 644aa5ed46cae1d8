#include "data/linux/backup_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace {

constexpr int TEMP_NAME_TRIES = 100;

// The temporary name a signal handler must remove: its folder, or -1 while there is none.
volatile std::sig_atomic_t unfinished_dir = -1;
char unfinished_name[TEMP_NAME_SIZE];

// Links name under a free temporary name, noted for a signal handler in the
// same breath; false where none is taken.
bool link_under_temp_name(int dir, const char* name, char* temp) {
    for (int tries = 0; tries < TEMP_NAME_TRIES; ++tries) {
        make_temp_name(temp);
        sigset_t all, before;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before);
        const bool linked = linkat(dir, name, dir, temp, 0) == 0;
        if (linked) {
            std::memcpy(unfinished_name, temp, TEMP_NAME_SIZE);
            unfinished_dir = dir;
        }
        sigprocmask(SIG_SETMASK, &before, nullptr);
        if (linked) return true;
        if (errno != EEXIST) break;
    }
    temp[0] = '\0';
    return false;
}

void forget(int dir, pending_backup& backup, bool remove) {
    unfinished_dir = -1;
    if (remove) unlinkat(dir, backup.temp, 0);
    backup.temp[0] = '\0';
}

}  // namespace

void start_backup(int dir, const char* name, const struct stat& old, pending_backup& backup) {
    const int saved_errno = errno;
    if (link_under_temp_name(dir, name, backup.temp)) {
        // The name was linked, not the file the save opened: another one put there meanwhile is not kept.
        struct stat linked {};
        if (fstatat(dir, backup.temp, &linked, AT_SYMLINK_NOFOLLOW) != 0 || linked.st_dev != old.st_dev ||
            linked.st_ino != old.st_ino) {
            forget(dir, backup, true);
        }
    }
    errno = saved_errno;
}

void finish_backup(int dir, const char* name, pending_backup& backup, bool saved) {
    if (backup.temp[0] == '\0') return;
    const int saved_errno = errno;
    const std::string kept = std::string(name) + "~";
    forget(dir, backup, !saved || renameat(dir, backup.temp, dir, kept.c_str()) != 0);
    errno = saved_errno;
}

void remove_unfinished_backup() {
    const int dir = unfinished_dir;
    if (dir >= 0) unlinkat(dir, unfinished_name, 0);
}
