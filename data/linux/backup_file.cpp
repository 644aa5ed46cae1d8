#include "data/linux/backup_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "data/file_write.h"
#include "data/linux/held_signals.h"
#include "data/temp_name_taking.h"

namespace {

// The temporary name a signal handler must remove: its folder, or -1 while
// there is none.
struct for_signal_handlers {
    volatile std::sig_atomic_t unfinished_dir = -1;
    char unfinished_name[TEMP_NAME_SIZE];
};
for_signal_handlers handlers;

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool is_file(int dir, const char* name, const struct stat& old) {
    struct stat st {};
    return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && same_file(st, old);
}

// Links name under a free temporary name, noted for a signal handler in the
// same breath; false where none is taken.
bool link_under_temp_name(int dir, const char* name, char (&temp)[TEMP_NAME_SIZE]) {
    return take_temp_name(temp, name, [&](const char* taken) {
               return made_and_noted([&] { return linkat(dir, name, dir, taken, 0) == 0; },
                                     [&] {
                                         std::memcpy(handlers.unfinished_name, taken, TEMP_NAME_SIZE);
                                         handlers.unfinished_dir = dir;
                                     });
           }) == 0;
}

}  // namespace

bool keep_backup(int dir, const char* name, const struct stat& old) {
    const int saved_errno = errno;
    char temp[TEMP_NAME_SIZE];
    bool kept = false;
    if (link_under_temp_name(dir, name, temp)) {
        // The name was linked, not the file the save opened: another one put there meanwhile is not kept.
        const std::string backup = std::string(name) + BACKUP_SUFFIX;
        kept = is_file(dir, temp, old) && renameat(dir, temp, dir, backup.c_str()) == 0;
        handlers.unfinished_dir = -1;
        // Where NAME~ was this file already (a save ended at this step), the rename leaves both names.
        if (!kept || is_file(dir, temp, old)) unlinkat(dir, temp, 0);
    }
    errno = saved_errno;
    return kept;
}

void drop_backup(int dir, const char* name, const struct stat& old) {
    const int saved_errno = errno;
    const std::string backup = std::string(name) + BACKUP_SUFFIX;
    if (is_file(dir, backup.c_str(), old)) unlinkat(dir, backup.c_str(), 0);
    errno = saved_errno;
}

void remove_unfinished_backup() {
    const int dir = handlers.unfinished_dir;
    if (dir >= 0) unlinkat(dir, handlers.unfinished_name, 0);
}
