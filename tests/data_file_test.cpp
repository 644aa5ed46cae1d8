#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "console/console.h"
#include "console/cp932.h"
#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/file_calls.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "editor/view_state.h"
#include "data_file_helpers.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int PROMPT_ROW = 23;
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A child process for what the test process itself must not do: drop its
// privileges, or mount a file system of its own. It hands back text; one that
// could not set itself up hands back why, and the test is skipped.
constexpr int CHILD_SKIPPED = 77;
int child_out = -1;

[[noreturn]] void child_exit(int status, std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = write(child_out, text.data() + sent, text.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    _exit(status);
}

struct child_result {
    bool skipped;
    std::string text;
};

child_result run_in_child(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {true, "no pipe"};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        child_out = fds[1];
        child_exit(0, body());
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the child process died";
    return {WIFEXITED(status) && WEXITSTATUS(status) == CHILD_SKIPPED, text};
}

void become_nobody() {
    if (setgroups(0, nullptr) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0) {
        child_exit(CHILD_SKIPPED, std::string("cannot become an unprivileged user: ") + std::strerror(errno));
    }
}

class data_file : public testing::Test {
protected:
    void SetUp() override {
        saved_calls = file_ops;
        set_default_tables();
    }
    void TearDown() override {
        file_ops = saved_calls;
    }

    // Calls save_data() with these characters typed; returns how many it left unread.
    std::size_t save_typing(std::string_view typed) {
        scripted_backend keys;
        keys.type(typed);
        console_open(keys);
        prompt_row = PROMPT_ROW;
        save_data();
        console_close();
        sleeps = keys.sleeps;
        deadline = keys.last_deadline;
        return keys.pending();
    }

    // The start of the prompt row as UTF-8, as many bytes of it as the expected text has.
    static std::string prompt_start(const std::string& expected) {
        return cp932_to_locale(model_row_text(console_screen(), PROMPT_ROW).substr(0, cp932(expected).size()));
    }

    work_dir dir{"zerariri-data"};
    file_calls saved_calls{};
    int sleeps = 0;
    timespec deadline{};
};

TEST_F(data_file, first_save_writes_the_defaults_exactly_without_asking) {
    const mode_t mask = umask(022);
    EXPECT_EQ(save_typing(""), 0u);
    umask(mask);

    const std::string file = read_bytes("rida.ini");
    ASSERT_EQ(file.size(), IMAGE_SIZE);
    EXPECT_EQ(file, table_bytes());
    // Spot checks against the built-in scenario: names with their zero tails,
    // little-endian words, the hidden words and the neighbour letters.
    EXPECT_EQ(file.substr(0, 20), cp932("奥羽") + std::string(16, '\0'));
    EXPECT_EQ(file.substr(20, 2), std::string("\x2A\x00", 2));  // gold 42
    EXPECT_EQ(file.substr(15 * 90 + 36, 2), std::string("\x0F\x00", 2));
    EXPECT_EQ(file.substr(7 * 90 + 38, 50), "BDFGIJL" + std::string(43, '\0'));
    EXPECT_EQ(file.substr(7 * 90 + 88, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(file.substr(1440 + 9 * 26, 20), cp932("佐々木 義賢") + std::string(9, '\0'));
    EXPECT_EQ(file.substr(1440 + 15 * 26 + 24, 2), std::string("\x45\x00", 2));  // charisma 69

    struct stat st {};
    ASSERT_EQ(stat("rida.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
    EXPECT_EQ(prompt_start(SAVED), SAVED);

    // The message is held for ten ticks of 1/18.2 s: the deadline lies nine to ten ticks ahead.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double ahead = (deadline.tv_sec - now.tv_sec) + (deadline.tv_nsec - now.tv_nsec) / 1e9;
    EXPECT_EQ(sleeps, 1);
    EXPECT_GT(ahead, 0.3);
    EXPECT_LE(ahead, 10 * 65536 / 1193182.0);
}

TEST_F(data_file, load_then_save_gives_an_identical_file) {
    const std::string image = patterned_image();
    write_bytes("rida.ini", image);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load_data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    save_typing("1");
    EXPECT_EQ(read_bytes("rida.ini"), image);
}

TEST_F(data_file, only_1_or_2_answer_the_question) {
    struct answer_case {
        const char* typed;  // after Esc, Enter, Y, N, y and n, which it ignores
        bool writes;
    };
    const answer_case cases[] = {{"2", false}, {"1", true}, {"", false}};
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string old = patterned_image();
        write_bytes("rida.ini", old);
        EXPECT_EQ(save_typing(std::string("\x1b\rYNyn") + c.typed), 0u);
        EXPECT_EQ(read_bytes("rida.ini"), c.writes ? table_bytes() : old);
        const std::string& shown = c.writes ? SAVED : QUESTION;
        EXPECT_EQ(prompt_start(shown), shown);
        EXPECT_EQ(sleeps, c.writes ? 1 : 0);
        EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
    }
}

TEST_F(data_file, a_symbolic_link_stays_and_its_target_is_replaced) {
    struct link_case {
        const char* what;
        const char* link;           // what rida.ini points to
        const char* second_link;    // what real/hop points to, relative to real/
        const char* target;         // the file that must get the data
        bool target_exists;
    };
    const link_case cases[] = {
        {"into a directory", "real/data.ini", nullptr, "real/data.ini", true},
        {"through a second link", "real/hop", "data.ini", "real/data.ini", true},
        {"to no file yet", "real/new.ini", nullptr, "real/new.ini", false},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("real");
        fs::remove("rida.ini");
        fs::create_directory("real");
        fs::create_symlink(c.link, "rida.ini");
        if (c.second_link != nullptr) fs::create_symlink(c.second_link, "real/hop");
        if (c.target_exists) write_bytes(c.target, patterned_image());

        EXPECT_EQ(save_typing("1"), c.target_exists ? 0u : 1u);  // no question for a file not there
        EXPECT_EQ(prompt_start(SAVED), SAVED);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status("rida.ini")));
        EXPECT_EQ(fs::read_symlink("rida.ini"), c.link);
        EXPECT_EQ(read_bytes(c.target), table_bytes());
        std::set<std::string> expected = {fs::path(c.target).filename().string()};
        if (c.second_link != nullptr) expected.insert("hop");
        EXPECT_EQ(names_in("real"), expected);
        EXPECT_EQ(names_in("."), (std::set<std::string>{"real", "rida.ini"}));
    }
}

TEST_F(data_file, a_file_with_another_name_is_rewritten_where_it_is) {
    write_bytes("rida.ini", patterned_image(2000));
    ASSERT_EQ(link("rida.ini", "other.ini"), 0);
    const ino_t inode = inode_of("rida.ini");

    save_typing("1");
    EXPECT_EQ(prompt_start(SAVED), SAVED);
    EXPECT_EQ(read_bytes("rida.ini"), table_bytes());
    EXPECT_EQ(read_bytes("other.ini"), table_bytes());
    EXPECT_EQ(inode_of("rida.ini"), inode);
    EXPECT_EQ(names_in("."), (std::set<std::string>{"other.ini", "rida.ini"}));
}

TEST_F(data_file, the_new_file_keeps_the_old_ones_bits_and_owner) {
    write_bytes("rida.ini", patterned_image());
    if (chown("rida.ini", NOBODY, NOGROUP) != 0) GTEST_SKIP() << "giving the file another owner needs root";
    ASSERT_EQ(chmod("rida.ini", 06754), 0);
    const ino_t inode = inode_of("rida.ini");

    save_typing("1");
    struct stat st {};
    ASSERT_EQ(stat("rida.ini", &st), 0);
    EXPECT_NE(st.st_ino, inode);  // replaced, not rewritten
    EXPECT_EQ(st.st_mode & 07777, 06754u);
    EXPECT_EQ(st.st_uid, NOBODY);
    EXPECT_EQ(st.st_gid, NOGROUP);
    EXPECT_EQ(read_bytes("rida.ini"), table_bytes());
}

// What must hold of the old file after a save.
enum class afterwards {
    kept,       // untouched, same file
    replaced,   // a new file with the new data under the name
    rewritten,  // the same file, holding the new data
    any,        // rewritten in place and failed: it may be partial
};

struct fault_case {
    const char* what;
    void (*install)();
    bool hard_link;  // the file has a second name, so it is rewritten in place
    const std::string& message;
    afterwards file;
};

bool is_directory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

int fails_with(int error) {
    errno = error;
    return -1;
}

const fault_case fault_cases[] = {
    {"the file cannot be opened for writing",
     [] { file_ops.open = [](const char* p, int f) { return f & O_DIRECTORY ? ::open(p, f) : fails_with(EROFS); }; },
     false, CANNOT_OPEN, afterwards::kept},
    {"the disk is full",
     [] { file_ops.write = [](int, const void*, std::size_t) -> ssize_t { return fails_with(ENOSPC); }; },
     false, CANNOT_WRITE, afterwards::kept},
    {"writes come short, then the disk is full",
     [] {
         file_ops.write = [](int fd, const void* d, std::size_t n) {
             return n > 100 ? ::write(fd, d, 100) : fails_with(ENOSPC);
         };
     },
     false, CANNOT_WRITE, afterwards::kept},
    {"writes come short but all arrive",
     [] { file_ops.write = [](int fd, const void* d, std::size_t n) { return ::write(fd, d, std::min<std::size_t>(n, 100)); }; },
     false, SAVED, afterwards::replaced},
    {"the new file cannot be synced",
     [] { file_ops.fsync = [](int fd) { return is_directory(fd) ? ::fsync(fd) : fails_with(EIO); }; },
     false, CANNOT_WRITE, afterwards::kept},
    {"the new file cannot be closed",
     [] { file_ops.close = [](int fd) { return ::close(fd) == 0 ? fails_with(EIO) : -1; }; },
     false, CANNOT_WRITE, afterwards::kept},
    {"the rename fails", [] { file_ops.rename = [](const char*, const char*) { return fails_with(EIO); }; },
     false, CANNOT_WRITE, afterwards::kept},
    // The rename has happened; that it will outlast a crash is not known.
    {"the directory cannot be synced",
     [] { file_ops.fsync = [](int fd) { return is_directory(fd) ? fails_with(EIO) : ::fsync(fd); }; },
     false, CANNOT_WRITE, afterwards::replaced},
    {"no new file can be made",
     [] { file_ops.make_temp = [](char*) { return fails_with(EACCES); }; },
     false, SAVED, afterwards::rewritten},
    {"the name is busy, as a file mounted over another is",
     [] { file_ops.rename = [](const char*, const char*) { return fails_with(EBUSY); }; },
     false, SAVED, afterwards::rewritten},
    {"in place: the disk is full",
     [] { file_ops.write = [](int, const void*, std::size_t) -> ssize_t { return fails_with(ENOSPC); }; },
     true, CANNOT_WRITE, afterwards::any},
    {"in place: the file cannot be cut to size",
     [] { file_ops.ftruncate = [](int, off_t) { return fails_with(EIO); }; },
     true, CANNOT_WRITE, afterwards::any},
    {"in place: the file cannot be synced", [] { file_ops.fsync = [](int) { return fails_with(EIO); }; },
     true, CANNOT_WRITE, afterwards::any},
    {"in place: the file cannot be closed",
     [] { file_ops.close = [](int fd) { return ::close(fd) == 0 ? fails_with(EIO) : -1; }; },
     true, CANNOT_WRITE, afterwards::any},
};

TEST_F(data_file, each_failing_step_is_reported_and_leaves_no_stray_file) {
    const std::string old = patterned_image();
    for (const fault_case& c : fault_cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"rida.ini", "other.ini"}) fs::remove(name);
        write_bytes("rida.ini", old);
        if (c.hard_link) {
            ASSERT_EQ(link("rida.ini", "other.ini"), 0);
        }
        const ino_t inode = inode_of("rida.ini");

        c.install();
        save_typing("1");
        file_ops = saved_calls;

        EXPECT_EQ(prompt_start(c.message), c.message);
        std::set<std::string> names = {"rida.ini"};
        if (c.hard_link) names.insert("other.ini");
        EXPECT_EQ(names_in("."), names);
        const std::string now = read_bytes("rida.ini");
        switch (c.file) {
        case afterwards::kept:
            EXPECT_EQ(now, old);
            EXPECT_EQ(inode_of("rida.ini"), inode);
            break;
        case afterwards::replaced:
            EXPECT_EQ(now, table_bytes());
            EXPECT_NE(inode_of("rida.ini"), inode);
            break;
        case afterwards::rewritten:
            EXPECT_EQ(now, table_bytes());
            EXPECT_EQ(inode_of("rida.ini"), inode);
            break;
        case afterwards::any:
            break;
        }
    }
}

// Root writes whatever the mode bits say, so what a user may not do is tried as one.
struct user_case {
    const char* what;
    uid_t dir_owner;
    mode_t dir_mode;
    uid_t file_owner;
    mode_t file_mode;
    const char* typed;
    const std::string& message;
    afterwards file;
};

const user_case user_cases[] = {
    {"the user's own read-only file", NOBODY, 0755, NOBODY, 0444, "1", CANNOT_OPEN, afterwards::kept},
    {"another user's file the user may not write", NOBODY, 0755, 0, 0644, "1", CANNOT_OPEN, afterwards::kept},
    {"a file the user may write but not read: asked first", NOBODY, 0755, NOBODY, 0200, "2", QUESTION,
     afterwards::kept},
    {"a file the user may write but not read", NOBODY, 0755, NOBODY, 0200, "1", SAVED, afterwards::replaced},
    {"the user's own file with set-ID bits", NOBODY, 0755, NOBODY, 06754, "1", SAVED, afterwards::replaced},
    {"a read-only directory", NOBODY, 0555, NOBODY, 0644, "1", SAVED, afterwards::rewritten},
    {"another user's file in a shared sticky directory", 0, 01777, 0, 0666, "1", SAVED, afterwards::rewritten},
};

TEST_F(data_file, what_the_user_may_not_write_is_left_alone) {
    if (geteuid() != 0) GTEST_SKIP() << "setting up another user's files needs root";
    const std::string old = patterned_image();
    for (const user_case& c : user_cases) {
        SCOPED_TRACE(c.what);
        fs::remove("rida.ini");
        write_bytes("rida.ini", old);
        ASSERT_EQ(chown("rida.ini", c.file_owner, c.file_owner), 0);
        ASSERT_EQ(chmod("rida.ini", c.file_mode), 0);
        ASSERT_EQ(chown(".", c.dir_owner, c.dir_owner), 0);
        ASSERT_EQ(chmod(".", c.dir_mode), 0);
        const ino_t inode = inode_of("rida.ini");

        const child_result shown = run_in_child([&] {
            become_nobody();
            save_typing(c.typed);
            return prompt_start(c.message);
        });
        if (shown.skipped) GTEST_SKIP() << shown.text;

        EXPECT_EQ(shown.text, c.message);
        EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
        struct stat st {};
        ASSERT_EQ(stat("rida.ini", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.file_mode);
        EXPECT_EQ(st.st_uid, c.file_owner);
        EXPECT_EQ(read_bytes("rida.ini"), c.file == afterwards::kept ? old : table_bytes());
        EXPECT_EQ(st.st_ino == inode, c.file != afterwards::replaced);
    }
}

TEST_F(data_file, a_full_disk_keeps_the_old_file) {
    fs::create_directory("disk");
    const child_result shown = run_in_child([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "disk", "tmpfs", 0, "size=4k") != 0 || chdir("disk") != 0) {
            child_exit(CHILD_SKIPPED, std::string("cannot mount a small tmpfs: ") + std::strerror(errno));
        }
        const std::string old = patterned_image();
        write_bytes("rida.ini", old);  // takes the one page the disk has
        save_typing("1");
        std::string names;
        for (const std::string& name : names_in(".")) names += name + " ";
        return prompt_start(CANNOT_WRITE) + "|" + (read_bytes("rida.ini") == old ? "kept" : "changed") + "|" + names;
    });
    if (shown.skipped) GTEST_SKIP() << shown.text;
    EXPECT_EQ(shown.text, CANNOT_WRITE + "|kept|rida.ini ");
}

}  // namespace
