// The page's file calls that writing a file makes, gathered in one table so
// that a test can make a chosen one fail.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct web_file_calls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*ftruncate)(int fd, off_t size);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    // Hands what a save writes to the player (a download, or the file it was
    // opened from where the browser lets the page write there) and answers
    // once that is done: 0, or why the browser refused, as an index into the
    // page's own table of refusals (web/page.js).
    int (*deliver)(const char* path, const char* bytes, int size);
};

extern web_file_calls web_file_ops;
