// Finding the file a name stands for without trusting the name, once for the
// read and the save that follow. Symbolic links are followed one at a time,
// each only where nobody but the user and root can change it or any folder
// leading to it (a sticky folder protecting what is theirs), never to a file
// that does not exist yet; the file is then opened on the name so found
// without following a link: a name turned into a link between the two steps
// gains nothing. A name with "/" after its last part, or after a part that is
// no folder, is refused, as the kernel refuses it.
#pragma once

#include <sys/stat.h>

#include <string>

struct found_file {
    int dir = -1;         // the folder that holds the file (a path-only descriptor)
    std::string name;     // the file's name in that folder
    int fd = -1;          // the file, once open_found opened it; -1 when nothing has that name
    struct stat st {};    // of fd
    int error = 0;        // why the lookup failed, or 0
    bool absent = false;  // nothing is there, as the lookup saw it (a link's target included)

    found_file() = default;
    found_file(const found_file&) = delete;
    found_file& operator=(const found_file&) = delete;
    ~found_file();  // closes what is still open
};

// Looks up the file that name stands for, following links as above, up to
// the folder that holds it and its name there. True when that folder was
// reached and the name is a regular file or nothing yet. False, with errno
// (kept in error) set, when a link may not be followed (EACCES), when a step
// of the way fails, and when the file is no regular file (EINVAL): a FIFO, a
// device or a folder, which is never opened.
bool find_file(const char* name, found_file& found);

// Opens what the lookup found with flags (O_RDONLY or O_WRONLY), without
// blocking and without following a link, looking again at what the name holds
// now: a file made or removed since the lookup counts as it is. True when
// either fd is a regular file or nothing has that name; false, with errno
// set, where find_file failed, the open fails, or the name now holds no
// regular file.
bool open_found(found_file& found, int flags);
