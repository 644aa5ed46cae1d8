#include "data/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "data/bounded_read.h"
#include "data/file_fault.h"
#include "data/web/file_lookup.h"

void found_file_closer::operator()(found_file* file) const { delete file; }

looked_up_file look_up_file(const char* name) {
    looked_up_file file(new found_file{name});
    struct stat st {};
    // Only ENOENT counts as absent: a name that fails for another reason still counts as existing.
    file->absent = stat(name, &st) != 0 && errno == ENOENT;
    return file;
}

bool file_exists(const found_file& file) { return !file.absent; }

// The page's files stand in one folder of the page's own, by the names of
// the files the player picked: no folder or link of theirs is on the way.
missing_part missing_part_of(const char*) { return {}; }
std::size_t missing_folder_length(const char*, char*) { return 0; }

bool file_exists(const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 || errno != ENOENT;
}

bool read_file(found_file& found, std::string& contents, std::size_t limit, std::uint64_t& size) {
    const int fd = open(found.path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    // The size on disk, set before the bounded read and so known even if that read fails.
    size = static_cast<std::uint64_t>(st.st_size);
    const bool read = read_bounded(contents, limit, [fd](char* buffer, std::size_t room) {
        return static_cast<long long>(::read(fd, buffer, room));
    });
    // close may overwrite errno, which the caller needs from a failed read.
    const int error = errno;
    close(fd);
    errno = error;
    return read;
}

// No shell here hands a command a pipe by name.
bool read_file_or_pipe(const char* name, std::string& contents, std::size_t limit) {
    return read_file(name, contents, limit);
}

bool read_standard_input(std::string& contents, std::size_t limit) {
    return read_bounded(contents, limit,
                        [](char* buffer, std::size_t room) { return static_cast<long long>(::read(0, buffer, room)); });
}
