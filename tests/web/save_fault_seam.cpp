// The save's steps made to fail on the page, through web_file_ops.
#include "save_fault_seam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/web/web_file_calls.h"

const system_under_test THIS_SYSTEM = {WEB, false};

namespace {

// Holds the table as it stood before the replacements. keep_calls must run before install_step:
// kept afterwards, it would hold the replacements, and deliver would call itself without end.
web_file_calls kept_calls{};

int fails_with(int error) {
    errno = error;
    return -1;
}

// The page's answer for a refusal, an index into its own table (web/page.js).
int refusal_of(int error) {
    switch (error) {
        case EACCES: return 1;
        case ENOSPC: return 2;
        case EBUSY: return 3;
        default: return 4;
    }
}

// An open with O_CREAT counts as make_new, and a write-only one without it as open_old; a
// read-only open without O_CREAT meets no fault.
int open_file(const char* path, int flags, mode_t mode) {
    int error = (flags & O_CREAT) != 0 ? fault_now(save_step::make_new) : 0;
    if (error == 0 && (flags & O_CREAT) == 0 && (flags & O_ACCMODE) == O_WRONLY) {
        error = fault_now(save_step::open_old);
    }
    return error != 0 ? fails_with(error) : ::open(path, flags, mode);
}

// Passes on planned.take bytes, not size, so the caller can see a short count without an error.
ssize_t write_to(int fd, const void* data, std::size_t size) {
    const planned_write planned = plan_write(size);
    return planned.error != 0 ? fails_with(planned.error) : ::write(fd, data, planned.take);
}

}  // namespace

void keep_calls() { kept_calls = web_file_ops; }
void restore_calls() { web_file_ops = kept_calls; }

// The step is not looked at: the same calls are replaced whichever it is, and fault_now decides at
// each call.
void install_step(save_step) {
    web_file_ops.open = open_file;
    web_file_ops.write = write_to;
    web_file_ops.ftruncate = [](int fd, off_t size) {
        const int error = fault_now(save_step::cut);
        return error != 0 ? fails_with(error) : ::ftruncate(fd, size);
    };
    // The real close comes first, so the descriptor is released even when a failure is then
    // reported.
    web_file_ops.close = [](int fd) {
        const int closed = ::close(fd);
        const int error = closed == 0 ? fault_now(save_step::close) : 0;
        return error != 0 ? fails_with(error) : closed;
    };
    web_file_ops.rename = [](const char* from, const char* to) {
        if (armed(save_step::another_writer_first)) another_writer_makes_the_file();
        const int error = fault_now(save_step::put_in_place);
        return error != 0 ? fails_with(error) : ::rename(from, to);
    };
    // Gives back the page's index instead of -1 with errno: ENOSPC comes out as 2.
    web_file_ops.deliver = [](const char* path, const char* bytes, int size) {
        const int error = fault_now(save_step::deliver);
        return error != 0 ? refusal_of(error) : kept_calls.deliver(path, bytes, size);
    };
}

// A folder that takes no new file beside the file.
std::set<std::string> force_in_place() {
    arm_step({save_step::make_new, EACCES});
    return {};
}

// Rewriting in place keeps the inode number, while a rename over the path brings the other file's;
// 0 means stat failed.
std::uint64_t identity_of(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_ino : 0;
}
