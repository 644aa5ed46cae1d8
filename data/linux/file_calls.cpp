#include "data/linux/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "data/linux/file_attributes.h"

file_calls file_ops = {
    [](int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); },
    ::write,
    ::ftruncate,
    ::fsync,
    ::close,
    ::linkat,
    ::renameat2,
    copy_attributes,
    ::flock,
    [](unsigned milliseconds) {
        timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {}
    },
};
