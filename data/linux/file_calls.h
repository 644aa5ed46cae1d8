// The file system calls that reading and writing a file make, gathered in one
// table so that a test can make a chosen one fail, or stop a save half-way.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct file_calls {
    int (*openat)(int dir, const char* name, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*ftruncate)(int fd, off_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
    int (*renameat)(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);  // renameat2
    int (*copy_attributes)(int from, int to);  // data/linux/file_attributes.h
    int (*flock)(int fd, int operation);       // the lock that makes saves in a folder take turns
    void (*pause)(unsigned milliseconds);      // while another save holds that lock
};

extern file_calls file_ops;
