#include "data/web/web_file_calls.h"

#include <emscripten.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdint>

#include "data/temp_name_taking.h"

// clang-format off
EM_ASYNC_JS(int, page_deliver, (const char* path, const char* bytes, int size), {
    return await Module.page.deliver(UTF8ToString(path), HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

web_file_calls web_file_ops = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::write,
    ::ftruncate,
    ::close,
    ::rename,
    page_deliver,
};

// Only this page writes its file system: a count is enough.
std::uint64_t (*temp_random)() = [] {
    static std::uint64_t asked = 0;
    return ++asked * 2654435761u;
};
