/*
 * Fills the table with the system's own calls; the lambdas give the variadic open and the
 * flag-taking mkostemp the plain signatures the table needs.
 */
#include "data/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

file_calls file_ops = {
    [](const char* path, int flags) { return ::open(path, flags); },
    [](char* name_template) { return ::mkostemp(name_template, O_CLOEXEC); },
    ::write,
    ::ftruncate,
    ::fsync,
    ::close,
    std::rename,
};
