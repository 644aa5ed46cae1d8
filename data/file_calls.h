// The file system calls that writing a file makes, gathered in one table so
// that a test can make a chosen one fail.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct file_calls {
    int (*open)(const char* path, int flags);
    // Creates a new file from a name ending in XXXXXX, as mkostemp does.
    int (*make_temp)(char* name_template);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*ftruncate)(int fd, off_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};

extern file_calls file_ops;
