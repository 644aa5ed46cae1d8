#include "data/file_write.h"

#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string>

#include "data/bounded_read.h"
#include "data/scenario_image.h"
#include "data/web/file_lookup.h"

// The page hands what a save writes to the player (a download, or the file it
// was opened from where the browser lets the page write there) and answers once
// that is done: 0, or why the browser refused, as an index into page_refusals.
// clang-format off
EM_ASYNC_JS(int, page_deliver, (const char* path, const char* bytes, int size), {
    return await Module.page.deliver(UTF8ToString(path), HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

namespace {

// The page's answers, in the order of its own table of refusals (web/page.js).
constexpr file_fault page_refusals[] = {file_fault::none, file_fault::no_permission, file_fault::disk_full,
                                        file_fault::held, file_fault::io_error};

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

// The size and time of the file, as file_stamp tells them.
bool stamp_attributes(const std::string& path, file_stamp& stamp) {
    stamp = {};
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    stamp.known = true;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = static_cast<std::int64_t>(st.st_mtime);
    return true;
}

// What the file holds now, as file_stamp tells it.
bool stamp_at(const std::string& path, file_stamp& stamp) {
    if (!stamp_attributes(path, stamp)) return false;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return true;
    stamp.head_read = read_bounded(stamp.head, IMAGE_SIZE, [fd](char* buffer, std::size_t room) {
        return static_cast<long long>(::read(fd, buffer, room));
    });
    close(fd);
    return true;
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The new contents under a temporary name beside the file, then renamed over
// it once the page has handed them to the player, so that the file the next
// save compares with is what the player has; the page's file system is in
// memory, so there is nothing to sync, and only this page writes it: no lock,
// no NAME~, which the player could never reach. A delivery the browser refused
// touched nothing.
file_outcome write_file(found_file& found, std::string_view bytes, const file_stamp* expected, old_file,
                        std::string_view temp_base) {
    struct stat st {};
    if (stat(found.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return {file_result::cannot_open, file_fault::not_a_file};
    }
    file_stamp now;
    if (expected != nullptr && expected->known && stamp_at(found.path, now) && stamp_differs(*expected, now)) {
        return {file_result::changed};
    }
    static unsigned counter = 0;
    char name[TEMP_NAME_SIZE];
    make_temp_name(name, temp_base.empty() ? base_of(found.path) : temp_base, ++counter * 2654435761u);
    const std::string temp = folder_of(found.path) + "/" + name;
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return failed_with(file_result::cannot_open, errno);
    const bool written = write_all(fd, bytes);
    if (close(fd) != 0 || !written) {
        const int error = errno;
        unlink(temp.c_str());
        return failed_with(file_result::cannot_write, error);
    }
    const int refused = page_deliver(found.path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (refused != 0) {
        unlink(temp.c_str());
        const bool known = refused > 0 && refused < static_cast<int>(std::size(page_refusals));
        return {file_result::cannot_open, known ? page_refusals[refused] : file_fault::io_error};
    }
    if (rename(temp.c_str(), found.path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return failed_with(file_result::cannot_write, error);
    }
    found.absent = false;
    return {file_result::done};
}

bool stamp_file(found_file& found, file_stamp& stamp) { return stamp_at(found.path, stamp); }

bool stamp_read_file(const found_file& found, const std::string& head, file_stamp& stamp) {
    if (!stamp_attributes(found.path, stamp)) return false;
    stamp.head = head.substr(0, IMAGE_SIZE);
    stamp.head_read = true;
    return true;
}

// No signal ends the page's program in the middle of a save.
void remove_unfinished_file() {}
bool file_was_replaced() { return false; }
