// Writing every byte of a buffer: for a save's new file, a file rewritten in
// place and the emergency copy alike, on every system.
#pragma once

#include <cerrno>
#include <cstddef>

// write(data, size, written) writes some of the bytes, noting how many in
// written, and gives 0 or an errno value. A short write goes on with the
// rest, an interrupted one again; one that writes nothing at all is a full
// disk. 0, or the error. Async-signal-safe where write is.
template <typename write_some>
int write_whole(const char* data, std::size_t size, write_some write) {
    while (size > 0) {
        std::size_t written = 0;
        const int error = write(data, size, written);
        if (error == EINTR) continue;
        if (error != 0) return error;
        if (written == 0) return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}
