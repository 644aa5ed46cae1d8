// Loaded into the program by LD_PRELOAD: files that are gone when it opens
// them to read, as another program may remove one between a look and a read.
// "vanishing.ini" is removed just before; "flickering.ini" is missing for
// the read alone, and there again for every look that follows.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

extern "C" int openat(int dir, const char* name, int flags, ...) {
    using open_call = int (*)(int, const char*, int, ...);
    static const auto real = reinterpret_cast<open_call>(dlsym(RTLD_NEXT, "openat"));
    std::va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    if ((flags & O_PATH) == 0 && std::strcmp(name, "vanishing.ini") == 0) unlinkat(dir, name, 0);
    if ((flags & O_PATH) == 0 && std::strcmp(name, "flickering.ini") == 0) {
        errno = ENOENT;
        return -1;
    }
    return real(dir, name, flags, mode);
}
