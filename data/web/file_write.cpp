#include "data/file_write.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "data/web/file_lookup.h"

// The page hands what a save wrote to the player: a download, or the file it
// was opened from where the browser lets the page write there.
// clang-format off
EM_JS(void, page_file_written, (const char* path), { Module.page.fileWritten(UTF8ToString(path)); });
// clang-format on

namespace {

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void make_temp_name(char* name) {
    static constexpr char symbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    unsigned v = ++counter * 2654435761u;
    std::string text = ".zerariri-";
    for (int i = 0; i < 6; ++i, v /= 36) text += symbols[v % 36];
    text.copy(name, TEMP_NAME_SIZE - 1);
    name[TEMP_NAME_SIZE - 1] = '\0';
}

// The new contents under a temporary name beside the file, then renamed over
// it, as on the other systems; the page's file system is in memory, so there
// is nothing to sync.
write_result write_file(found_file& found, std::string_view bytes) {
    struct stat st {};
    if (stat(found.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return write_result::cannot_open;
    char name[TEMP_NAME_SIZE];
    make_temp_name(name);
    const std::string temp = folder_of(found.path) + "/" + name;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return write_result::cannot_open;
    const bool written = write_all(fd, bytes);
    if (close(fd) != 0 || !written || rename(temp.c_str(), found.path.c_str()) != 0) {
        unlink(temp.c_str());
        return write_result::cannot_write;
    }
    found.absent = false;
    page_file_written(found.path.c_str());
    return write_result::written;
}

// No signal ends the page's program in the middle of a save.
void remove_unfinished_file() {}
