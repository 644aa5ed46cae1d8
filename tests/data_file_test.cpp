#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "attribute_helpers.h"
#include "console/console.h"
#include "console/key_word.h"
#include "console/linux/terminal_restore.h"
#include "console/scripted_backend.h"
#include "console/terminal.h"
#include "data/data_file.h"
#include "data/file_write.h"
#include "data/linux/file_attributes.h"
#include "data/linux/file_calls.h"
#include "data/linux/read_descriptor.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/status_line.h"
#include "editor/table_screen.h"
#include "linux/forked_child.h"
#include "screen_text.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A child process for what the test process itself must not do: drop its
// privileges, or mount a file system of its own. It hands back text; one that
// could not set itself up hands back why, and the test is skipped.
[[noreturn]] void child_exit(int status, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    _exit(status);
}

struct shown_in_child {
    bool skipped;
    std::string text;
};

shown_in_child run_in_child(const std::function<std::string()>& body) {
    const child_result r = run_child([&]() -> int { child_exit(0, body()); });
    EXPECT_NE(r.status, -1) << "the child process died";
    return {r.status == CHILD_SKIPPED, r.out};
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
    void TearDown() override { file_ops = saved_calls; }
    // As the program starts: the built-in scenario, in a new editor.
    void start_again() {
        set_default_tables();
        editor = {};
    }

    // Calls save_data() with these characters typed; returns how many it left unread.
    std::size_t save_typing(std::string_view typed) {
        scripted_backend keys;
        keys.type(typed);
        save_with(keys, editor);
        sleeps = keys.sleeps;
        deadline = keys.last_deadline;
        return keys.pending();
    }

    work_dir dir{"zerariri-data"};
    editor_state editor;  // the built-in scenario, as the program starts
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
    EXPECT_EQ(file, tables_image());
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
    std::string saved = cp932(SAVED);  // its blanks and no more, asked nothing before
    saved.resize(SCREEN_COLS, ' ');
    EXPECT_EQ(model_row_text(console_screen(), 23), saved);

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
    ASSERT_TRUE(load_data(editor.file).ok());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    save_typing("1");
    EXPECT_EQ(read_bytes("rida.ini"), image);
}

// The built-in table over a file it was not loaded from would replace a mod
// with the defaults: the question says so, with the same answers. Over a
// file that holds those bytes already, or one the table came from, the usual
// question stands.
TEST_F(data_file, a_save_over_a_file_the_table_never_came_from_says_what_it_replaces) {
    const struct {
        const char* what;
        bool loaded;
        bool same_bytes;
        const std::string& question;
    } cases[] = {
        {"a mod beside the built-in table", false, false, NOT_LOADED_QUESTION},
        {"the built-in scenario's own bytes", false, true, QUESTION},
        {"the file the table was loaded from", true, false, QUESTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start_again();
        const std::string file = c.same_bytes ? tables_image() : patterned_image();
        if (c.loaded) {
            ASSERT_TRUE(load_written(file, editor.file));
        } else {
            write_bytes("rida.ini", file);
        }
        province_table[3].gold = 500;
        EXPECT_EQ(save_typing("2"), 0u);
        EXPECT_EQ(prompt_start(c.question), c.question);
        EXPECT_EQ(read_bytes("rida.ini"), file) << "2 keeps the file";
        EXPECT_EQ(save_typing("1"), 0u);
        EXPECT_EQ(read_bytes("rida.ini"), tables_image());
        EXPECT_EQ(read_bytes("rida.ini~"), file);
    }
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
        start_again();  // a new editor each time, which loads the file and changes a value
        ASSERT_TRUE(load_written(old, editor.file));
        province_table[3].gold = 500;
        EXPECT_EQ(save_typing(std::string("\x1b\rYNyn") + c.typed), 0u);
        EXPECT_EQ(read_bytes("rida.ini"), c.writes ? tables_image() : old);
        const std::string& shown = c.writes ? SAVED : QUESTION;
        EXPECT_EQ(prompt_start(shown), shown);
        EXPECT_EQ(sleeps, c.writes ? 1 : 0);
        // A save that replaced the file kept it as it was.
        const std::set<std::string> names = c.writes ? std::set<std::string>{"rida.ini", "rida.ini~"}
                                                     : std::set<std::string>{"rida.ini"};
        EXPECT_EQ(names_in("."), names);
        if (c.writes) {
            EXPECT_EQ(read_bytes("rida.ini~"), old);
        }
        fs::remove("rida.ini~");
    }
}

TEST_F(data_file, a_symbolic_link_stays_and_its_target_is_replaced) {
    struct link_case {
        const char* what;
        const char* link;         // what rida.ini points to
        const char* second_link;  // what real/hop points to, relative to real/
        const char* target;       // the file that must get the data
        bool absolute;            // the link holds the working folder's absolute path before link
    };
    const link_case cases[] = {
        {"into a directory", "real/data.ini", nullptr, "real/data.ini", false},
        {"through a second link", "real/hop", "data.ini", "real/data.ini", false},
        {"by an absolute path", "real/data.ini", nullptr, "real/data.ini", true},
        {"through a second link out and back in", "real/hop", "../real/./data.ini", "real/data.ini", false},
    };
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("real");
        fs::remove("rida.ini");
        fs::create_directory("real");
        const fs::path link = c.absolute ? dir.path() / c.link : fs::path(c.link);
        fs::create_symlink(link, "rida.ini");
        if (c.second_link != nullptr) fs::create_symlink(c.second_link, "real/hop");
        write_bytes(c.target, patterned_image());

        EXPECT_EQ(save_typing("1"), 0u);
        EXPECT_EQ(prompt_start(SAVED), SAVED);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status("rida.ini")));
        EXPECT_EQ(fs::read_symlink("rida.ini"), link);
        EXPECT_EQ(read_bytes(c.target), tables_image());
        // The backup stands beside the file that the link leads to.
        std::set<std::string> expected = {fs::path(c.target).filename().string()};
        expected.insert(fs::path(c.target).filename().string() + "~");
        EXPECT_EQ(read_bytes(std::string(c.target) + "~"), patterned_image());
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
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(read_bytes("other.ini"), tables_image());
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
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    // The backup is the old file itself: its owner, group and bits.
    ASSERT_EQ(stat("rida.ini~", &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_mode & 07777, 06754u);
    EXPECT_EQ(st.st_uid, NOBODY);
}

// One generation: the file the last save replaced, whatever stood at rida.ini~
// before, a link included, which is replaced and not followed.
// The backup is the file as it was before the session's first save: a second
// save leaves it, so that the mod saved over is never pushed out. A new
// session (the program started again) keeps what its first save replaces.
TEST_F(data_file, the_first_save_of_a_session_keeps_the_file_it_replaced_as_the_one_backup) {
    write_bytes("victim", "theirs");
    fs::create_symlink("victim", "rida.ini~");
    const std::string first = patterned_image();
    write_bytes("rida.ini", first);
    save_typing("1");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status("rida.ini~")));
    EXPECT_EQ(read_bytes("rida.ini~"), first);
    EXPECT_EQ(read_bytes("victim"), "theirs");

    province_table[3].gold = 500;
    save_typing("1");
    EXPECT_EQ(read_bytes("rida.ini~"), first);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini~", "victim"}));

    const std::string second = read_bytes("rida.ini");
    start_again();  // as the program starts again
    ASSERT_TRUE(load_data(editor.file).ok());
    province_table[3].gold = 600;
    save_typing("1");
    EXPECT_EQ(read_bytes("rida.ini~"), second);
}

// The new file that replaces the old one carries its attributes and its ACL:
// otherwise a user the ACL lets in is locked out, and the group gets the
// mask's rights.
TEST_F(data_file, extended_attributes_and_the_acl_stay_with_the_file) {
    write_bytes("rida.ini", patterned_image());
    std::string why;
    if (!give_attributes("rida.ini", why)) GTEST_SKIP() << why;
    const std::string before = attributes_of("rida.ini");
    const ino_t inode = inode_of("rida.ini");

    save_typing("1");
    EXPECT_EQ(prompt_start(SAVED), SAVED);
    EXPECT_NE(inode_of("rida.ini"), inode);  // replaced, not rewritten
    EXPECT_EQ(attributes_of("rida.ini"), before);
    EXPECT_EQ(fs::status("rida.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
}

// A security label the user may not set on a new file keeps the old one,
// rewritten in place.
TEST_F(data_file, an_attribute_that_cannot_be_set_sends_the_save_in_place) {
    if (geteuid() != 0) GTEST_SKIP() << "a label that a user may not set is set by root";
    write_bytes("rida.ini", patterned_image());
    if (setxattr("rida.ini", "security.zerariri", "label", 5, 0) != 0) {
        GTEST_SKIP() << "the file system of $TMPDIR keeps no security. attributes: " << std::strerror(errno);
    }
    ASSERT_EQ(chown("rida.ini", NOBODY, NOGROUP), 0);
    ASSERT_EQ(chown(".", NOBODY, NOGROUP), 0);
    const std::string before = attributes_of("rida.ini");
    const ino_t inode = inode_of("rida.ini");

    const shown_in_child shown = run_in_child([&] {
        become_nobody();
        save_typing("1");
        return prompt_start(SAVED);
    });
    if (shown.skipped) GTEST_SKIP() << shown.text;
    EXPECT_EQ(shown.text, SAVED);
    EXPECT_EQ(inode_of("rida.ini"), inode);
    EXPECT_EQ(attributes_of("rida.ini"), before);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(names_in("."), std::set<std::string>{"rida.ini"});
}

// What must hold of the old file after a save.
enum class afterwards {
    kept,       // untouched, same file
    replaced,   // a new file with the new data under the name
    rewritten,  // the same file, holding the new data
    any,        // rewritten in place and failed: it may be partial
};

bool is_directory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

int fails_with(int error) {
    errno = error;
    return -1;
}

void disk_full() {
    file_ops.write = [](int, const void*, std::size_t) -> ssize_t { return fails_with(ENOSPC); };
}

int (*data_file_openat)(int, const char*, int, mode_t) = nullptr;

// The file system keeps no files without a name, so every new file has one from the start.
void no_unnamed_files() {
    file_ops.openat = [](int d, const char* n, int f, mode_t m) {
        return (f & O_TMPFILE) == O_TMPFILE ? fails_with(EOPNOTSUPP) : ::openat(d, n, f, m);
    };
}

// Root writes whatever the mode bits say, so what a user may not do is tried as
// one: nobody, of the group nogroup alone.
struct user_case {
    const char* what;
    uid_t dir_owner;
    mode_t dir_mode;
    uid_t file_owner;
    gid_t file_group;
    mode_t file_mode;
    const char* typed;
    const std::string& message;
    afterwards file;
};

const user_case user_cases[] = {
    {"the user's own read-only file", NOBODY, 0755, NOBODY, NOGROUP, 0444, "1", CANNOT_OPEN, afterwards::kept},
    {"another user's file the user may not write", NOBODY, 0755, 0, 0, 0644, "1", CANNOT_OPEN, afterwards::kept},
    // Its bytes unknown, it is taken for a mod the built-in table would replace.
    {"a file the user may write but not read: asked first", NOBODY, 0755, NOBODY, NOGROUP, 0200, "2",
     NOT_LOADED_QUESTION, afterwards::kept},
    {"a file the user may write but not read", NOBODY, 0755, NOBODY, NOGROUP, 0200, "1", SAVED, afterwards::replaced},
    {"the user's own file with set-ID bits", NOBODY, 0755, NOBODY, NOGROUP, 06754, "1", SAVED, afterwards::replaced},
    {"a read-only directory", NOBODY, 0555, NOBODY, NOGROUP, 0644, "1", SAVED, afterwards::rewritten},
    {"another user's file in a shared sticky directory", 0, 01777, 0, 0, 0666, "1", SAVED, afterwards::rewritten},
    // A new file could not have the old one's owner or group.
    {"another user's file the user may write through its group", NOBODY, 0755, 0, NOGROUP, 0664, "1", SAVED,
     afterwards::rewritten},
    {"the user's own file of a group the user is not in", NOBODY, 0755, NOBODY, 0, 0664, "1", SAVED,
     afterwards::rewritten},
};

TEST_F(data_file, what_the_user_may_not_write_is_left_alone) {
    if (geteuid() != 0) GTEST_SKIP() << "setting up another user's files needs root";
    const std::string old = patterned_image();
    for (const user_case& c : user_cases) {
        SCOPED_TRACE(c.what);
        fs::remove("rida.ini");
        fs::remove("rida.ini~");
        write_bytes("rida.ini", old);
        ASSERT_EQ(chown("rida.ini", c.file_owner, c.file_group), 0);
        ASSERT_EQ(chmod("rida.ini", c.file_mode), 0);
        ASSERT_EQ(chown(".", c.dir_owner, c.dir_owner), 0);
        ASSERT_EQ(chmod(".", c.dir_mode), 0);
        const ino_t inode = inode_of("rida.ini");

        const shown_in_child shown = run_in_child([&] {
            become_nobody();
            save_typing(c.typed);
            return prompt_start(c.message);
        });
        if (shown.skipped) GTEST_SKIP() << shown.text;

        EXPECT_EQ(shown.text, c.message);
        // Only a save that put a new file in the old one's place keeps a backup: the old
        // file itself, its owner, group and bits with it. A file rewritten in place has none.
        const bool backup = c.file == afterwards::replaced;
        const std::set<std::string> names = backup ? std::set<std::string>{"rida.ini", "rida.ini~"}
                                                   : std::set<std::string>{"rida.ini"};
        EXPECT_EQ(names_in("."), names);
        if (backup) {
            EXPECT_EQ(inode_of("rida.ini~"), inode);
            EXPECT_EQ(read_bytes("rida.ini~"), old);
        }
        struct stat st {};
        ASSERT_EQ(stat("rida.ini", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.file_mode);
        EXPECT_EQ(st.st_uid, c.file_owner);
        EXPECT_EQ(st.st_gid, c.file_group);
        EXPECT_EQ(read_bytes("rida.ini"), c.file == afterwards::kept ? old : tables_image());
        EXPECT_EQ(st.st_ino == inode, c.file != afterwards::replaced);
    }
}

TEST_F(data_file, a_full_disk_keeps_the_old_file) {
    fs::create_directory("disk");
    const shown_in_child shown = run_in_child([&] {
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

// How root finds links in folders that others may change: a link is followed
// only where nobody else could have put it there or could change the way to
// it, and never to a file that is not there yet.
struct shared_link_case {
    const char* what;
    bool one_hop_further;  // the link is reached through rida.ini, a link of root's own
    uid_t dir_owner;
    mode_t dir_mode;
    uid_t link_owner;
    bool followed;
    bool target_exists = true;
};

const shared_link_case shared_link_cases[] = {
    {"another user's link in a sticky folder all may write", false, 0, 01777, NOBODY, false},
    {"the user's own link there", false, 0, 01777, 0, true},
    {"another user's link in a folder only the user may write", false, 0, 0755, NOBODY, true},
    {"a link in a folder another user owns", false, NOBODY, 0755, 0, false},
    {"a link of the owner of a sticky folder another user owns", false, NOBODY, 01777, NOBODY, false},
    {"another user's link in a sticky folder only its group may write", false, 0, 01775, NOBODY, false},
    {"the user's own link in a folder its group may write", false, 0, 0775, 0, false},
    {"another user's link in a folder all may write, not sticky", false, 0, 0777, NOBODY, false},
    {"another user's link one hop further, in a sticky folder all may write", true, 0, 01777, NOBODY, false},
    {"the user's own link one hop further, in a folder another user owns", true, NOBODY, 0755, 0, false},
    {"a link to no file, in a folder only the user may write", false, 0, 0755, 0, false, false},
    {"a link to no file, one hop further", true, 0, 0755, 0, false, false},
};

TEST_F(data_file, links_are_followed_only_where_nobody_else_can_change_them) {
    if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
    const std::string old = patterned_image();
    fs::create_directory("elsewhere");
    for (const shared_link_case& c : shared_link_cases) {
        SCOPED_TRACE(c.what);
        fs::remove("rida.ini");
        fs::remove_all("shared");
        ASSERT_EQ(chmod(".", 0700), 0);
        ASSERT_EQ(chown(".", 0, 0), 0);
        fs::remove("elsewhere/victim");
        if (c.target_exists) write_bytes("elsewhere/victim", old);
        const char* folder = c.one_hop_further ? "shared" : ".";
        const char* planted = c.one_hop_further ? "shared/hop" : "rida.ini";
        if (c.one_hop_further) {
            fs::create_directory("shared");
            fs::create_symlink("../elsewhere/victim", planted);
            fs::create_symlink(planted, "rida.ini");
        } else {
            fs::create_symlink("elsewhere/victim", planted);
        }
        ASSERT_EQ(lchown(planted, c.link_owner, c.link_owner), 0);
        ASSERT_EQ(chown(folder, c.dir_owner, c.dir_owner), 0);
        ASSERT_EQ(chmod(folder, c.dir_mode), 0);

        const file_outcome outcome = load_data(editor.file);
        const bool loaded = outcome.ok();
        EXPECT_EQ(loaded ? "" : cp932_to_locale(screen_text(outcome)), c.followed ? "" : "rida.iniを読めません");
        EXPECT_EQ(loaded, c.followed);
        if (loaded) {
            EXPECT_EQ(tables_image(), old);
        }

        start_again();
        save_typing("1");
        // A link to no file names its target, as the last link holds it.
        const std::string missing = std::string("セーブできません。 ファイルなし(リンク先") +
                                    (c.one_hop_further ? "../" : "") + "elsewhere/victimなし)";
        const std::string message = c.followed ? SAVED : c.target_exists ? CANNOT_OPEN : missing;
        EXPECT_EQ(prompt_start(message), message);
        EXPECT_EQ(read_bytes("elsewhere/victim"), c.followed ? tables_image() : c.target_exists ? old : "");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)));
        const std::set<std::string> names = c.followed        ? std::set<std::string>{"victim", "victim~"}
                                            : c.target_exists ? std::set<std::string>{"victim"}
                                                              : std::set<std::string>{};
        EXPECT_EQ(names_in("elsewhere"), names);
        fs::remove("elsewhere/victim~");
    }
}

// What the name turns into between the lookup and the open, as another
// process could make it do.
int fifo_reader = -1;
void (*swap_name)() = nullptr;

struct swap_case {
    const char* what;
    void (*swap)();
};

const swap_case swap_cases[] = {
    {"a link to another file",
     [] {
         fs::remove("rida.ini");
         fs::create_symlink("victim", "rida.ini");
     }},
    {"a FIFO that another process reads",
     [] {
         fs::remove("rida.ini");
         mkfifo("rida.ini", 0666);
         fifo_reader = ::open("rida.ini", O_RDONLY | O_NONBLOCK);
     }},
};

TEST_F(data_file, a_name_swapped_after_the_lookup_is_not_written_through) {
    const std::string old = patterned_image();
    for (const swap_case& c : swap_cases) {
        SCOPED_TRACE(c.what);
        fs::remove("rida.ini");
        write_bytes("rida.ini", old);
        write_bytes("victim", old);
        swap_name = c.swap;
        file_ops.openat = [](int d, const char* n, int f, mode_t m) {
            if ((f & O_ACCMODE) == O_WRONLY && std::strcmp(n, "rida.ini") == 0 && swap_name != nullptr) {
                std::exchange(swap_name, nullptr)();
            }
            return ::openat(d, n, f, m);
        };
        save_typing("1");
        file_ops = saved_calls;

        EXPECT_EQ(swap_name, nullptr) << "the file was never opened for writing";
        EXPECT_EQ(prompt_start(CANNOT_OPEN), CANNOT_OPEN);
        EXPECT_EQ(read_bytes("victim"), old);
        EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "victim"}));
        if (fifo_reader >= 0) {
            char byte;
            EXPECT_LE(read(fifo_reader, &byte, 1), 0) << "the FIFO got data";
            close(std::exchange(fifo_reader, -1));
        }
    }
}

// A rida.ini that is no regular file, here or at the end of a link.
int other_end = -1;  // the test's own descriptor on a FIFO

struct special_case {
    const char* what;
    void (*make)();
};

const special_case special_cases[] = {
    {"a FIFO nobody has open", [] { mkfifo("rida.ini", 0666); }},
    {"a FIFO another process holds open to read and write",
     [] {
         mkfifo("rida.ini", 0666);
         other_end = ::open("rida.ini", O_RDWR | O_NONBLOCK);
         EXPECT_EQ(write(other_end, "queued", 6), 6);
     }},
    // A copy of /dev/null where root may make one, so that no fault can replace the real one.
    {"a link to /dev/null",
     [] {
         const bool copy = mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0;
         fs::create_symlink(copy ? "null" : "/dev/null", "rida.ini");
     }},
    {"a folder", [] { fs::create_directory("rida.ini"); }},
    {"a socket",
     [] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "rida.ini");
         other_end = socket(AF_UNIX, SOCK_STREAM, 0);
         EXPECT_EQ(bind(other_end, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
     }},
};

TEST_F(data_file, only_a_regular_file_is_read_or_written_and_nothing_waits) {
    for (const special_case& c : special_cases) {
        SCOPED_TRACE(c.what);
        for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
        c.make();
        const shown_in_child shown = run_in_child([&] {
            alarm(10);  // a wait ends the child, and fails the test
            const file_outcome outcome = load_data(editor.file);
            save_typing("1");
            return (outcome.ok() ? "loaded" : cp932_to_locale(screen_text(outcome))) + "|" + prompt_start(CANNOT_OPEN);
        });
        EXPECT_EQ(shown.text, "rida.iniを読めません|" + CANNOT_OPEN);
        if (other_end >= 0) {
            char got[16] = {};
            const ssize_t n = read(other_end, got, sizeof got);
            if (fs::is_fifo(fs::symlink_status("rida.ini"))) {
                EXPECT_EQ(std::string(got, n < 0 ? 0 : static_cast<std::size_t>(n)), "queued");
            }
            close(std::exchange(other_end, -1));
        }
        const std::set<std::string> names = names_in(".");
        EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }));
    }
}

// A save stopped inside a chosen call, for a signal to end it there.
int held_signal_out = -1;

[[noreturn]] void hold_here() {
    EXPECT_EQ(write(held_signal_out, "h", 1), 1);
    for (;;) pause();
}

// Where a save is held: in the call that syncs the new file, in the rename
// before it renames, or just after the rename has put the new file in place.
enum class held_at { sync, rename, renamed };

struct held_save_case {
    const char* what;
    bool unnamed;  // the file system keeps files without a name
    held_at where;
    int sig;
    int named_while_held;  // temporary names while held: the new file's
};

const held_save_case held_save_cases[] = {
    {"SIGTERM while the new file has its temporary name", true, held_at::rename, SIGTERM, 1},
    {"SIGHUP just after the rename", true, held_at::renamed, SIGHUP, 0},
    {"SIGINT while a named new file is written", false, held_at::sync, SIGINT, 1},
    {"SIGKILL while an unnamed new file is written", true, held_at::sync, SIGKILL, 0},
};

// A save in a child process, with the signal handlers of every command, held
// where asked until a signal ends it. Its process, or -1 where it never got there.
pid_t hold_a_save(bool unnamed, held_at where) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        held_signal_out = fds[1];
        install_signal_cleanup();
        on_ending_signal_cleanup(remove_unfinished_file);  // as the program sets it up
        if (!unnamed) no_unnamed_files();
        if (where == held_at::rename) {
            file_ops.renameat = [](int, const char*, int, const char*, unsigned) -> int { hold_here(); };
        } else if (where == held_at::renamed) {
            file_ops.renameat = [](int fd, const char* from, int to_fd, const char* to, unsigned flags) -> int {
                if (::renameat2(fd, from, to_fd, to, flags) != 0) return -1;
                hold_here();
            };
        } else {
            file_ops.fsync = [](int fd) { return is_directory(fd) ? ::fsync(fd) : (hold_here(), 0); };
        }
        scripted_backend keys;
        keys.type("1");
        editor_state editor;
        save_with(keys, editor);
        _exit(0);
    }
    close(fds[1]);
    char held = 0;
    const bool reached = read(fds[0], &held, 1) == 1;
    close(fds[0]);
    if (!reached) waitpid(pid, nullptr, 0);
    return reached ? pid : -1;
}

std::set<std::string> temporary_names() {
    std::set<std::string> names = names_in(".");
    names.erase("rida.ini");
    names.erase("rida.ini~");
    return names;
}

// Another writer that replaces the file by a rename of its own after the
// comparison, just before this save puts its file in place: its file is
// exchanged out and kept as rida.ini~, not lost.
TEST_F(data_file, a_file_put_there_after_the_comparison_is_kept_as_the_backup) {
    write_bytes("rida.ini", patterned_image());
    file_ops.renameat = [](int dir, const char* from, int to_dir, const char* to, unsigned flags) {
        if (flags & RENAME_EXCHANGE) {
            write_bytes("theirs.ini", std::string(IMAGE_SIZE, 't'));
            ::rename("theirs.ini", "rida.ini");
        }
        return ::renameat2(dir, from, to_dir, to, flags);
    };
    save_typing("1");
    file_ops = saved_calls;
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(read_bytes("rida.ini~"), std::string(IMAGE_SIZE, 't'));
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini~"}));
}

// Whatever the signal, the old contents keep a name: rida.ini itself until the
// rename, and rida.ini~ from before it.
TEST_F(data_file, a_signal_during_a_save_leaves_no_temporary_file_and_keeps_the_old_one) {
    const std::string old = patterned_image();
    for (const held_save_case& c : held_save_cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : names_in(".")) fs::remove(name);
        write_bytes("rida.ini", old);
        const pid_t pid = hold_a_save(c.unnamed, c.where);
        ASSERT_GT(pid, 0) << "the save never reached the call that holds it";
        const std::set<std::string> temporary = temporary_names();
        // Just after an exchange, the old file is under the new one's temporary name for a moment.
        const bool exchanged = c.where == held_at::renamed && temporary.size() == 1;
        if (exchanged) {
            EXPECT_EQ(read_bytes(*temporary.begin()), old);
        }
        kill(pid, c.sig);
        int status = 0;
        waitpid(pid, &status, 0);

        EXPECT_EQ(temporary.size(), static_cast<std::size_t>(c.named_while_held + (exchanged ? 1 : 0)));
        for (const std::string& name : temporary) EXPECT_TRUE(is_temp_name(name, "rida.ini")) << name;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
        const bool backup_made = c.where != held_at::sync;
        const std::set<std::string> names = backup_made ? std::set<std::string>{"rida.ini", "rida.ini~"}
                                                        : std::set<std::string>{"rida.ini"};
        EXPECT_EQ(names_in("."), names);
        EXPECT_EQ(read_bytes("rida.ini"), c.where == held_at::renamed ? tables_image() : old);
        if (backup_made) {
            EXPECT_EQ(read_bytes("rida.ini~"), old);
        }
    }
}

// A save ended between its backup and its rename leaves rida.ini~ another
// name of rida.ini: that is no other name the file must keep, and the next
// save replaces it as usual.
TEST_F(data_file, a_backup_left_as_a_second_name_does_not_send_the_save_in_place) {
    const std::string old = patterned_image();
    write_bytes("rida.ini", old);
    ASSERT_EQ(link("rida.ini", "rida.ini~"), 0);
    const ino_t inode = inode_of("rida.ini");
    save_typing("1");
    EXPECT_EQ(prompt_start(SAVED), SAVED);
    EXPECT_NE(inode_of("rida.ini"), inode);
    EXPECT_EQ(inode_of("rida.ini~"), inode);
    EXPECT_EQ(read_bytes("rida.ini~"), old);
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini~"}));
}

// Files a temporary name of the sweep could be taken for. Only the abandoned
// one goes: of this data file, the user's own, regular, the image's size, and
// held by no living writer.
TEST_F(data_file, the_next_save_removes_only_what_a_killed_writer_left) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "files without a name" : "named files only");
        for (const std::string& name : names_in(".")) fs::remove(name);
        write_bytes("rida.ini", patterned_image());
        const pid_t killed = hold_a_save(unnamed, held_at::rename);
        ASSERT_GT(killed, 0);
        const std::set<std::string> left = temporary_names();
        kill(killed, SIGKILL);
        waitpid(killed, nullptr, 0);
        ASSERT_EQ(left.size(), 1u);  // the new file's name
        ASSERT_EQ(temporary_names(), left);

        const std::string image(IMAGE_SIZE, 'x');
        std::set<std::string> kept;
        for (const char* name : {".zerariri-backup", ".zerariri-config", ".zerariri-abc123",
                                 ".rida.ini.zerariri-tmp.abc",        // too few letters
                                 ".other.ini.zerariri-tmp.abcdefgh",  // another file's
                                 ".rida.ini.zerariri-tmp.abcdefgh~"}) {
            write_bytes(name, image);
            kept.insert(name);
        }
        write_bytes(".rida.ini.zerariri-tmp.shortone", "short");  // not the image's size
        kept.insert(".rida.ini.zerariri-tmp.shortone");
        fs::create_directory(".rida.ini.zerariri-tmp.afolder1");
        kept.insert(".rida.ini.zerariri-tmp.afolder1");
        fs::create_symlink("rida.ini", ".rida.ini.zerariri-tmp.alinktoo");
        kept.insert(".rida.ini.zerariri-tmp.alinktoo");
        write_bytes(".rida.ini.zerariri-tmp.nobodys1", image);
        if (chown(".rida.ini.zerariri-tmp.nobodys1", NOBODY, NOGROUP) == 0) {
            kept.insert(".rida.ini.zerariri-tmp.nobodys1");
        } else {
            fs::remove(".rida.ini.zerariri-tmp.nobodys1");
        }
        // A living writer's: it holds the lock on its file.
        write_bytes(".rida.ini.zerariri-tmp.livingw1", image);
        const int living = ::open(".rida.ini.zerariri-tmp.livingw1", O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(flock(living, LOCK_EX), 0);
        kept.insert(".rida.ini.zerariri-tmp.livingw1");

        save_typing("1");
        close(living);
        EXPECT_EQ(prompt_start(SAVED), SAVED);
        EXPECT_EQ(read_bytes("rida.ini"), tables_image());
        EXPECT_EQ(temporary_names(), kept);
        EXPECT_EQ(read_bytes(".zerariri-backup"), image);
    }
}

const std::string CHANGED_QUESTION = "rida.iniは他のプログラムが変更しました。上書きしますか？(Yes=1/No=2)";
const std::string THEIRS(IMAGE_SIZE, 't');

// Other bytes of the same size, with the time the file had: a writer that
// kept the modification time is found all the same.
void write_theirs_keeping_the_time() {
    struct stat st {};
    ASSERT_EQ(stat("rida.ini", &st), 0);
    write_bytes("rida.ini", THEIRS);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "rida.ini", times, 0), 0);
}

// Another program writes while the overwrite question stands: the save sees
// it when it opens the file to write it.
void write_theirs_during_the_question() {
    file_ops.openat = [](int d, const char* n, int f, mode_t m) {
        if ((f & O_ACCMODE) == O_WRONLY && std::strcmp(n, "rida.ini") == 0) {
            write_bytes("rida.ini", THEIRS);
            file_ops.openat = data_file_openat;
        }
        return ::openat(d, n, f, m);
    };
}

struct other_writer_case {
    const char* what;
    void (*other)();  // what another program does to the loaded file before the save
    const char* typed;
    const std::string& last_asked;  // UTF-8; on the prompt row after a No, empty after a Yes
    bool ours;                      // the save wrote the table
};

const std::string NOTHING;

const other_writer_case other_writer_cases[] = {
    {"other bytes, kept: No", [] { write_bytes("rida.ini", THEIRS); }, "2", CHANGED_QUESTION, false},
    {"other bytes, replaced: Yes", [] { write_bytes("rida.ini", THEIRS); }, "1", NOTHING, true},
    {"other bytes with the old time", write_theirs_keeping_the_time, "2", CHANGED_QUESTION, false},
    {"another size", [] { write_bytes("rida.ini", patterned_image(2000)); }, "2", CHANGED_QUESTION, false},
    {"the same bytes written again: the usual question", [] { write_bytes("rida.ini", patterned_image()); }, "2",
     QUESTION, false},
    {"removed: made again without a question", [] { fs::remove("rida.ini"); }, "", NOTHING, true},
    {"written while the question stands: No", write_theirs_during_the_question, "12", CHANGED_QUESTION, false},
    {"written while the question stands: Yes", write_theirs_during_the_question, "11", NOTHING, true},
};

// The editor loaded the file; before its save another program wrote it. The
// save asks its own question, and No leaves that program's file with the
// edits still in the table, unsaved.
TEST_F(data_file, a_file_changed_by_another_program_is_not_overwritten_without_a_word) {
    data_file_openat = saved_calls.openat;
    for (const other_writer_case& c : other_writer_cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : names_in(".")) fs::remove(name);
        ASSERT_TRUE(load_written(patterned_image(), editor.file));
        province_table[3].gold = 500;
        c.other();
        const bool during = c.other == write_theirs_during_the_question;
        const std::string theirs = during ? THEIRS : fs::exists("rida.ini") ? read_bytes("rida.ini") : "";

        EXPECT_EQ(save_typing(c.typed), 0u);
        file_ops = saved_calls;
        if (!c.last_asked.empty()) {
            EXPECT_EQ(prompt_start(c.last_asked), c.last_asked);
        } else {
            EXPECT_EQ(prompt_start(SAVED), SAVED);
        }
        EXPECT_TRUE(read_bytes("rida.ini") == (c.ours ? tables_image() : theirs)) << "the file";
        EXPECT_EQ(tables_changed(editor.file), !c.ours);
        const file_outcome* last = last_save_outcome(editor.file);
        const bool refused = c.last_asked == CHANGED_QUESTION;
        if (refused) {
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->result, file_result::changed);
        }
        if (c.ours && !theirs.empty()) {
            EXPECT_TRUE(read_bytes("rida.ini~") == theirs) << "the other program's file is the backup";
        }
    }
}

// Once saved, the file is what the editor saw last: the next save asks the
// usual question, and a second editor's save in between is noticed.
TEST_F(data_file, a_save_is_what_the_next_save_compares_with) {
    ASSERT_TRUE(load_written(patterned_image(), editor.file));
    province_table[3].gold = 500;
    save_typing("1");
    ASSERT_EQ(read_bytes("rida.ini"), tables_image());
    province_table[3].gold = 600;
    save_typing("2");
    EXPECT_EQ(prompt_start(QUESTION), QUESTION);

    // A save whose folder could not be synced wrote the file all the same.
    province_table[3].gold = 700;
    file_ops.fsync = [](int fd) { return is_directory(fd) ? fails_with(EIO) : ::fsync(fd); };
    save_typing("1");
    file_ops = saved_calls;
    ASSERT_EQ(prompt_start(NOT_SYNCED), NOT_SYNCED);
    save_typing("2");
    EXPECT_EQ(prompt_start(QUESTION), QUESTION);

    // Another editor saves its own table to the file.
    write_bytes("other.ini", THEIRS);
    ASSERT_EQ(rename("other.ini", "rida.ini"), 0);
    save_typing("2");
    EXPECT_EQ(prompt_start(CHANGED_QUESTION), CHANGED_QUESTION);
    EXPECT_TRUE(read_bytes("rida.ini") == THEIRS);
}

struct status_case {
    const char* what;
    void (*install)();  // the fault, through the file seam
    const char* typed;  // the answers to the save's questions
    std::string outcome;
};

const status_case status_cases[] = {
    {"no permission",
     [] {
         file_ops.openat = [](int d, const char* n, int f, mode_t m) {
             return (f & O_ACCMODE) == O_WRONLY && std::strcmp(n, "rida.ini") == 0 ? fails_with(EACCES)
                                                                                   : ::openat(d, n, f, m);
         };
     },
     "1", " 保存失敗:書込権限なし"},
    {"read-only",
     [] {
         file_ops.openat = [](int d, const char* n, int f, mode_t m) {
             return (f & O_ACCMODE) == O_WRONLY && std::strcmp(n, "rida.ini") == 0 ? fails_with(EROFS)
                                                                                   : ::openat(d, n, f, m);
         };
     },
     "1", " 保存失敗:読取専用"},
    {"disk full", disk_full, "1", " 保存失敗:ディスク満杯"},
    {"too large for the limit",
     [] { file_ops.write = [](int, const void*, std::size_t) -> ssize_t { return fails_with(EFBIG); }; }, "1",
     " 保存失敗:サイズ上限超過"},
    {"another save holds the folder",
     [] {
         file_ops.flock = [](int, int) { return fails_with(EWOULDBLOCK); };
         file_ops.pause = [](unsigned) {};
     },
     "1", " 保存失敗:他の保存中"},
    {"I/O error", [] { file_ops.fsync = [](int fd) { return is_directory(fd) ? ::fsync(fd) : fails_with(EIO); }; }, "1",
     " 保存失敗:入出力エラー"},
    {"the folder not synced",
     [] { file_ops.fsync = [](int fd) { return is_directory(fd) ? fails_with(EIO) : ::fsync(fd); }; }, "1",
     " 同期失敗:入出力エラー"},
    {"changed by another program, kept", [] { write_bytes("rida.ini", THEIRS); }, "2", " 保存せず:他で変更済"},
    {"saved", [] {}, "1", ""},
};

// After a save the status line keeps its outcome, from the moment the message
// shows until the next change: a failure with its reason, a success as the
// file's name with nothing left unsaved.
TEST_F(data_file, the_status_line_keeps_a_saves_outcome_until_the_next_change) {
    for (const status_case& c : status_cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : names_in(".")) fs::remove(name);
        editor = {};
        ASSERT_TRUE(load_written(patterned_image(), editor.file));
        scripted_backend keys{25};
        keys.press(KEY_WORD_RIGHT).type(" ").line("500").mark("edited").type("s").type(c.typed).mark("saved");
        keys.type(" ").line("7").mark("changed again");
        c.install();
        console_open(keys);
        run_table_screen(editor);
        console_close();
        file_ops = saved_calls;

        const bool saved = c.outcome.empty();
        const std::string state = saved ? "変更無" : "未保存";
        // A long reason leaves room for the first keys only: the line ends at a whole word.
        std::string text = "rida.ini " + state + c.outcome + " " + STATUS_KEYS;
        while (cp932(text).size() > static_cast<std::size_t>(STATUS_WIDTH)) text.resize(text.rfind(' '));
        const std::string expected = status_row(text);
        if (c.typed != std::string("2")) {
            ASSERT_EQ(keys.shown_at_sleeps.size(), 1u);
            EXPECT_EQ(row_utf8(keys.shown_at_sleeps[0], 24), utf8(expected)) << "while the message is held";
        }
        EXPECT_EQ(row_utf8(keys.at("saved"), 24), utf8(expected)) << "after the message";
        EXPECT_EQ(row_utf8(keys.at("saved"), 23).find_first_not_of("　 "), std::string::npos) << "the message blanked";
        const std::string after_change = status_row(std::string("rida.ini 未保存 ") + STATUS_KEYS);
        EXPECT_EQ(row_utf8(keys.at("changed again"), 24), utf8(after_change)) << "after the next change";
    }
}

// The first save of the built-in table names the file at once.
TEST_F(data_file, the_status_line_names_the_file_as_soon_as_it_is_saved) {
    scripted_backend keys{25};
    keys.type("s").mark("saved");
    console_open(keys);
    run_table_screen(editor);
    console_close();
    const std::string expected = utf8(status_row("rida.ini 変更無 " + STATUS_KEYS));
    ASSERT_EQ(keys.shown_at_sleeps.size(), 1u);
    EXPECT_EQ(row_utf8(keys.shown_at_sleeps[0], 24), expected);
    EXPECT_EQ(row_utf8(keys.at("saved"), 24), expected);
}

// A read that a signal interrupts (one caught without SA_RESTART, as the
// editor's are) goes on: the file is read whole, not refused as unreadable.
TEST(ReadDescriptor, ASignalDuringAReadIsNoFailure) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    struct sigaction caught {
    }, before{};
    caught.sa_handler = [](int) {};
    ASSERT_EQ(sigaction(SIGUSR1, &caught, &before), 0);
    const pid_t parent = getpid();
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // While the read waits on the empty pipe: the signal, then the bytes.
        close(fds[0]);
        usleep(200 * 1000);
        kill(parent, SIGUSR1);
        usleep(100 * 1000);
        const bool written = write(fds[1], "abc", 3) == 3;
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    std::string contents;
    const bool read = read_descriptor(fds[0], contents, 100);
    const int error = errno;
    close(fds[0]);
    int status = 0;
    waitpid(writer, &status, 0);
    sigaction(SIGUSR1, &before, nullptr);
    EXPECT_TRUE(read) << std::strerror(error);
    EXPECT_EQ(contents, "abc");
}

}  // namespace

// Names as the locale gives them (UTF-8 here); a long one is cut at a whole character.
TEST_F(data_file, the_question_names_a_file_by_its_characters) {
    std::string kanji;
    for (int i = 0; i < 26; ++i) kanji += "奥";
    std::string kept;
    for (int i = 0; i < 21; ++i) kept += "奥";
    const struct {
        std::string name, question;
    } cases[] = {
        {"奥羽.ini", "奥羽.iniを上書きしますか？(Yes=1/No=2)"},
        {kanji + ".ini", "..." + kept + ".iniを上書きしますか？(Yes=1/No=2)"},
        {"\xff.ini", "?.iniを上書きしますか？(Yes=1/No=2)"},              // a byte that is no UTF-8
        {"\xf0\x9f\x98\x80.ini", "?.iniを上書きしますか？(Yes=1/No=2)"},  // a character code page 932 lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_save_asking(c.name, c.question);
    }
}
