#include "data/linux/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include "data/linux/file_attributes.h"

file_calls file_ops = {
    [](int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); },
    ::write,
    ::ftruncate,
    ::fsync,
    ::close,
    ::linkat,
    ::renameat,
    copy_attributes,
    ::flock,
};
