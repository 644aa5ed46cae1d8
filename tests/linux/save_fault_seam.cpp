// The save's steps made to fail on Linux, through file_ops.
#include "save_fault_seam.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/linux/file_attributes.h"
#include "data/linux/file_calls.h"

// Each replacement put into file_ops asks fault_now for an error number, returns -1 with errno set
// to it when it is not zero, and otherwise makes the real call. install_step ignores its argument:
// the same replacements serve every step, and fault_now and armed decide what goes wrong.
// keep_calls has to run before install_step, or restore_calls has no real calls to put back.
const system_under_test THIS_SYSTEM = {LINUX, true};

namespace {

file_calls kept_calls{};

int fails_with(int error) {
    errno = error;
    return -1;
}

// fsync and flock get only a descriptor, so its type tells a folder's step from a file's. A failed
// fstat counts as a file.
bool is_directory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// O_TMPFILE includes the O_DIRECTORY bit, so all its bits are compared; a plain non-zero test
// would also match opening a folder.
bool makes_new_file(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// The first error wins and later steps are not asked: rida.ini with O_WRONLY | O_CREAT asks
// look_up, open_name, open_old, then make_new.
int open_at(int dir, const char* name, int flags, mode_t mode) {
    int error = fault_now(save_step::look_up);
    if (error == 0 && std::strcmp(name, "rida.ini") == 0) {
        error = fault_now(save_step::open_name);
        if (error == 0 && (flags & O_ACCMODE) == O_WRONLY) error = fault_now(save_step::open_old);
    }
    if (error == 0 && (flags & O_TMPFILE) == O_TMPFILE) error = fault_now(save_step::make_unnamed);
    if (error == 0 && makes_new_file(flags)) error = fault_now(save_step::make_new);
    return error != 0 ? fails_with(error) : ::openat(dir, name, flags, mode);
}

// A take below size reaches the caller as a short write.
ssize_t write_to(int fd, const void* data, std::size_t size) {
    const planned_write planned = plan_write(size);
    return planned.error != 0 ? fails_with(planned.error) : ::write(fd, data, planned.take);
}

}  // namespace

void keep_calls() { kept_calls = file_ops; }
void restore_calls() { file_ops = kept_calls; }

void install_step(save_step) {
    file_ops.openat = open_at;
    file_ops.write = write_to;
    file_ops.ftruncate = [](int fd, off_t size) {
        const int error = fault_now(save_step::cut);
        return error != 0 ? fails_with(error) : ::ftruncate(fd, size);
    };
    file_ops.fsync = [](int fd) {
        const int error = fault_now(is_directory(fd) ? save_step::sync_folder : save_step::flush);
        return error != 0 ? fails_with(error) : ::fsync(fd);
    };
    // Closes first, so a planned failure leaks no descriptor; a real failure keeps its own errno.
    file_ops.close = [](int fd) {
        const int closed = ::close(fd);
        const int error = closed == 0 ? fault_now(save_step::close) : 0;
        return error != 0 ? fails_with(error) : closed;
    };
    file_ops.linkat = [](int from_dir, const char* from, int to_dir, const char* to, int flags) {
        const int error = fault_now(save_step::name_new);
        return error != 0 ? fails_with(error) : ::linkat(from_dir, from, to_dir, to, flags);
    };
    file_ops.renameat = [](int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
        if (armed(save_step::another_writer_first)) another_writer_makes_the_file();
        const int error = fault_now(save_step::put_in_place);
        return error != 0 ? fails_with(error) : ::renameat2(from_dir, from, to_dir, to, flags);
    };
    file_ops.copy_attributes = [](int from, int to) {
        const int error = fault_now(save_step::attributes);
        return error != 0 ? fails_with(error) : ::copy_attributes(from, to);
    };
    file_ops.flock = [](int fd, int operation) {
        const int error = fault_now(is_directory(fd) ? save_step::lock_folder : save_step::lock_file);
        return error != 0 ? fails_with(error) : ::flock(fd, operation);
    };
    file_ops.pause = [](unsigned) {};  // another save's lock outlasts every pause
}

// A second name, which must go on seeing the file.
std::set<std::string> force_in_place() {
    // A rename over rida.ini would leave other.ini on the old inode.
    link("rida.ini", "other.ini");
    return {"other.ini"};
}

// Writing in place keeps the inode number, and 0 means stat failed.
std::uint64_t identity_of(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
}
