// Reading an open file up to a limit, as every read of the data file and of
// the copies does.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string>

#include "data/bounded_read.h"

// What fd holds, up to limit bytes, into contents; a read that a signal
// interrupted is tried again. False where a read failed (errno says why).
inline bool read_descriptor(int fd, std::string& contents, std::size_t limit) {
    return read_bounded(contents, limit, [fd](char* buffer, std::size_t room) {
        ssize_t n = 0;
        do n = ::read(fd, buffer, room);
        while (n < 0 && errno == EINTR);
        return n;
    });
}
