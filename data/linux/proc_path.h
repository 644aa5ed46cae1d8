// The name under /proc by which an open file, even one without a name, can be linked.
#pragma once

#include <cstring>

#include "text/decimal_text.h"

// "/proc/self/fd/N", written out by hand: snprintf is no call for a signal handler.
inline void proc_path(int fd, char (&path)[32]) {
    static const char prefix[] = "/proc/self/fd/";
    static_assert(sizeof prefix + MAX_DECIMAL_DIGITS <= sizeof path);
    std::memcpy(path, prefix, sizeof prefix - 1);
    path[sizeof prefix - 1 + write_decimal(static_cast<unsigned>(fd), path + sizeof prefix - 1)] = '\0';
}
