// Finding the file a name stands for without trusting the name. Symbolic links
// are followed one at a time, each only where nobody but the user and root can
// change it or any folder leading to it (a sticky folder protecting what is
// theirs), never to a file that does not exist yet; the file is then opened on
// the name so found without following a link: a name turned into a link
// between the two steps gains nothing. A name with "/" after its last part,
// or after a part that is no folder, is refused, as the kernel refuses it.
#pragma once

#include <sys/stat.h>

#include <string>

struct found_file {
    int dir = -1;       // the folder that holds the file (a path-only descriptor)
    std::string name;   // the file's name in that folder
    int fd = -1;        // the file, open; -1 when nothing has that name yet
    struct stat st {};  // of fd

    found_file() = default;
    found_file(const found_file&) = delete;
    found_file& operator=(const found_file&) = delete;
    ~found_file();  // closes what is still open
};

// Opens the file that name stands for with flags (O_RDONLY or O_WRONLY),
// without blocking. True when its folder was reached; then either fd is a
// regular file or nothing has that name yet. False, with errno set, when a
// link may not be followed (EACCES), when a step of the way or the open fails,
// and when the file is no regular file: a FIFO, a device or a folder is never
// read or written, and is not even opened when the lookup sees what it is.
bool find_file(const char* name, int flags, found_file& found);
