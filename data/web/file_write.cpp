#include "data/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "data/bounded_read.h"
#include "data/save_calls.h"
#include "data/scenario_image.h"
#include "data/web/file_lookup.h"
#include "data/web/web_file_calls.h"

namespace {

// The page's refusals, in the order of its own table (web/page.js), as the errors they stand for.
constexpr int page_refusals[] = {0, EACCES, ENOSPC, EBUSY, EIO};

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

int error_unless(bool done) { return done ? 0 : errno; }

// A save's calls on the page. The new contents go under a temporary name
// beside the file, then are renamed over it once the page has handed them to
// the player, so that the file the next save compares with is what the
// player has; the page's file system is in memory, so there is nothing to
// sync, and only this page writes it: no lock, no NAME~, which the player
// could never reach. A delivery the browser refused touched nothing.
class web_save final : public save_calls {
public:
    explicit web_save(found_file& found) : found(found) {}
    ~web_save() { close(save_file::old); }
    web_save(const web_save&) = delete;
    web_save& operator=(const web_save&) = delete;

    int try_lock(save_lock) override { return ENOLCK; }
    void pause(unsigned) override {}
    int open_old() override {
        struct stat st {};
        exists = stat(found.path.c_str(), &st) == 0;
        return exists && !S_ISREG(st.st_mode) ? EISDIR : 0;
    }
    bool old_exists() override { return exists; }
    int folder_refusal() override { return 0; }
    void remove_abandoned(std::string_view) override {}
    bool old_has_other_names() override { return false; }
    void let_go_of_old() override {}
    int hold_old_again() override {
        old = web_file_ops.open(found.path.c_str(), O_WRONLY, 0);
        return error_unless(old >= 0);
    }

    int make_unnamed(bool) override { return EOPNOTSUPP; }
    int make_named(const char* name, bool) override {
        temp = folder_of(found.path) + "/" + name;
        fresh = web_file_ops.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fresh >= 0) return 0;
        temp.clear();
        return errno;
    }
    int name_unnamed(const char*) override { return EOPNOTSUPP; }
    int give_owner() override { return 0; }
    int give_mode() override { return 0; }
    int copy_attributes() override { return 0; }
    int write(save_file file, const char* data, std::size_t size, std::size_t& written) override {
        const ssize_t n = web_file_ops.write(fd_of(file), data, size);
        if (n < 0) return errno;
        written = static_cast<std::size_t>(n);
        return 0;
    }
    int may_grow_to(std::size_t) override { return 0; }
    int cut_old(std::size_t size) override {
        return error_unless(web_file_ops.ftruncate(old, static_cast<off_t>(size)) == 0);
    }
    int flush(save_file) override { return 0; }
    int close(save_file file) override {
        int& which = file == save_file::fresh ? fresh : old;
        return which < 0 ? 0 : error_unless(web_file_ops.close(std::exchange(which, -1)) == 0);
    }
    bool stamp(file_stamp& now) override { return stamp_at(found.path, now); }
    bool keep_backup() override { return false; }
    void settle_backup(bool) override {}
    int deliver(std::string_view bytes) override {
        const int refused = web_file_ops.deliver(found.path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
        const bool known = refused >= 0 && refused < static_cast<int>(std::size(page_refusals));
        return known ? page_refusals[refused] : EIO;
    }
    int put_in_place(bool) override {
        if (web_file_ops.rename(temp.c_str(), found.path.c_str()) != 0) return errno;
        temp.clear();
        found.absent = false;
        return 0;
    }
    int sync_folder() override { return 0; }
    void discard_new() override {
        if (fresh >= 0) ::close(std::exchange(fresh, -1));
        if (!temp.empty()) unlink(temp.c_str());
        temp.clear();
    }
    void note_replaced() override {}  // no signal ends the page's program in the middle of a save

private:
    int fd_of(save_file file) const { return file == save_file::fresh ? fresh : old; }

    found_file& found;
    bool exists = false;
    int old = -1;
    int fresh = -1;
    std::string temp;  // the new file's name, while it has one
};

}  // namespace

file_outcome write_file(found_file& found, std::string_view bytes, const file_stamp* expected, old_file old,
                        std::string_view temp_base) {
    web_save calls(found);
    const std::string base = temp_base.empty() ? base_of(found.path) : std::string(temp_base);
    return save_through(calls, bytes, expected, old, base);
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
