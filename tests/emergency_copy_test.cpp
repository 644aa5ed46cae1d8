// The emergency copy as the program writes it on a signal or at the end of its
// input: beside the data file, else in the home folder, else in the temporary
// folder, each file private and complete before it takes its name.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/data_file.h"
#include "data/linux/file_calls.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/emergency_copy.h"
#include "linux/forked_child.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string WRITTEN = "zerariri: the unsaved changes are in ";
const std::string LOST = "zerariri: the unsaved changes are lost: ";
constexpr uid_t NOBODY = 65534;

mode_t umask_now() {
    const mode_t m = umask(0);
    umask(m);
    return m;
}
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
bool is_directory(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

// A call made to fail: the next `count` calls of it fail with `error`.
struct fault {
    int error = 0;
    int count = 0;
    bool strike() {
        if (count == 0) return false;
        if (count > 0) --count;
        errno = error;
        return true;
    }
};
fault open_fault, write_fault, fsync_fault, link_fault;
bool no_unnamed_files = false;
bool kill_at_fsync = false;
std::vector<std::string> steps;  // "link" and "folder synced", in the order they were made

void inject_faults() {
    file_ops.openat = [](int d, const char* n, int f, mode_t m) {
        if (no_unnamed_files && (f & O_TMPFILE) == O_TMPFILE) return errno = EOPNOTSUPP, -1;
        return open_fault.strike() ? -1 : ::openat(d, n, f, m);
    };
    file_ops.write = [](int fd, const void* b, std::size_t n) { return write_fault.strike() ? -1 : ::write(fd, b, n); };
    file_ops.fsync = [](int fd) {
        if (is_directory(fd)) {
            steps.push_back("folder synced");
            return ::fsync(fd);
        }
        if (kill_at_fsync) std::raise(SIGKILL);
        return fsync_fault.strike() ? -1 : ::fsync(fd);
    };
    file_ops.linkat = [](int fd, const char* f, int td, const char* t, int fl) {
        if (link_fault.strike()) return -1;
        steps.push_back("link");
        return ::linkat(fd, f, td, t, fl);
    };
}

class EmergencyCopy : public testing::Test {
protected:
    void SetUp() override {
        set_default_tables();
        saved_calls = file_ops;
        for (const char* folder : {"game", "home", "tmp"}) fs::create_directory(folder);
        for (const char* name : {"HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_environment.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        home = fs::absolute("home");
        temp = fs::absolute("tmp");
        setenv("HOME", home.c_str(), 1);
        setenv("TMPDIR", temp.c_str(), 1);
        ASSERT_EQ(chdir("game"), 0);
        game = fs::current_path();
        flat = (game / "rida.ini").string();
        std::replace(flat.begin(), flat.end(), '/', '%');
        flat += ".save";
        prepare_emergency_copy(file);
    }
    void TearDown() override {
        file_ops = saved_calls;
        open_fault = write_fault = fsync_fault = link_fault = {};
        no_unnamed_files = kill_at_fsync = false;
        for (const auto& [name, value] : saved_environment) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

    work_dir dir{"zerariri-copy"};
    table_file file;  // the built-in scenario, as the program starts
    file_calls saved_calls{};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_environment;
    fs::path home, temp, game;
    std::string flat;  // the name of a copy that is not beside the file
};

TEST_F(EmergencyCopy, NothingUnsavedWritesNothing) {
    province_table[2].gold = 500;
    province_table[2].gold = 38;  // as it was
    EXPECT_EQ(write_emergency_copy(), "");
    EXPECT_EQ(names_in("."), std::set<std::string>{});
}

// Each copy takes the first free name, never one that stands already: a
// file, a folder, or a link, which is not followed.
TEST_F(EmergencyCopy, TakesTheFirstFreeNameAndHoldsWhatASaveWouldWrite) {
    write_bytes("victim", "mine");
    fs::create_symlink("victim", "rida.ini.save");
    fs::create_directory("rida.ini.save.1");
    province_table[0].gold = 500;
    EXPECT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save.2\n");
    EXPECT_EQ(read_bytes("rida.ini.save.2"), tables_image());
    daimyo_table[15].charisma = 1;
    EXPECT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save.3\n");
    EXPECT_EQ(read_bytes("rida.ini.save.3"), tables_image());
    EXPECT_EQ(read_bytes("victim"), "mine");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("rida.ini.save")));
}

// Never readable by more users than the data file is; 0600 where there is none.
TEST_F(EmergencyCopy, TheCopyIsNoMoreOpenThanTheFile) {
    province_table[0].gold = 500;
    for (const mode_t mode : {0644, 0640, 0600, 0400}) {
        SCOPED_TRACE(mode);
        write_bytes("rida.ini", "old");
        ASSERT_EQ(chmod("rida.ini", mode), 0);
        ASSERT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save\n");
        EXPECT_EQ(mode_of("rida.ini.save"), ((mode & 0666) | 0600) & ~umask_now());
        fs::remove("rida.ini.save");
    }
    fs::remove("rida.ini");
    ASSERT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save\n");
    EXPECT_EQ(mode_of("rida.ini.save"), 0600);
}

// Another user's link planted in a folder everyone may write: never followed.
TEST_F(EmergencyCopy, APlantedLinkInAStickySharedFolderIsNotFollowed) {
    fs::create_directory("shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
    write_bytes("victim", "theirs");
    fs::create_symlink("../victim", "shared/rida.ini.save");
    if (geteuid() == 0) {
        ASSERT_EQ(lchown("shared/rida.ini.save", NOBODY, NOBODY), 0);  // another user's
    }
    ASSERT_EQ(chdir("shared"), 0);
    prepare_emergency_copy(file);
    province_table[0].gold = 500;
    const std::string note(write_emergency_copy());
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(note, WRITTEN + "rida.ini.save.1\n");
    EXPECT_EQ(read_bytes("victim"), "theirs");
    EXPECT_EQ(read_bytes("shared/rida.ini.save.1"), tables_image());
}

// Where a step fails beside the file, the copy goes on to the home folder,
// readable by the user alone, and nothing is left beside the file; a transient
// error is tried again in the same place.
TEST_F(EmergencyCopy, AFaultBesideTheFileSendsTheCopyHome) {
    struct fault_case {
        const char* what;
        void (*set_up)();
        bool lands_beside;
    };
    const fault_case cases[] = {
        {"fsync: an I/O error",
         [] {
             fsync_fault = {EIO, 1};
         },
         false},
        {"linkat: no room",
         [] {
             link_fault = {ENOSPC, 1};
         },
         false},
        {"write: over quota",
         [] {
             write_fault = {EDQUOT, 1};
         },
         false},
        {"no unnamed files, fsync: an I/O error",
         [] {
             no_unnamed_files = true, fsync_fault = {EIO, 1};
         },
         false},
        {"no unnamed files, link: no room",
         [] {
             no_unnamed_files = true, link_fault = {ENOSPC, 1};
         },
         false},
        {"every call interrupted once",
         [] {
             open_fault = write_fault = fsync_fault = link_fault = {EINTR, 1};
         },
         true},
        {"no unnamed files, every call interrupted twice",
         [] {
             no_unnamed_files = true, open_fault = write_fault = fsync_fault = link_fault = {EINTR, 2};
         },
         true},
        {"no unnamed files", [] { no_unnamed_files = true; }, true},
    };
    province_table[0].gold = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inject_faults();
        c.set_up();
        const std::string note(write_emergency_copy());
        file_ops = saved_calls;
        open_fault = write_fault = fsync_fault = link_fault = {};
        no_unnamed_files = false;
        const fs::path expected = c.lands_beside ? game / "rida.ini.save" : home / flat;
        EXPECT_EQ(note, WRITTEN + (c.lands_beside ? "rida.ini.save" : expected.string()) + "\n");
        EXPECT_EQ(read_bytes(expected), tables_image());
        EXPECT_EQ(names_in(game), c.lands_beside ? std::set<std::string>{"rida.ini.save"} : std::set<std::string>{});
        EXPECT_EQ(mode_of(expected), 0600);
        fs::remove(expected);
    }
}

// The copy's name lasts only once its folder is on disk: the folder is synced
// after the copy has taken it, with and without files that have no name.
TEST_F(EmergencyCopy, TheFolderIsSyncedOnceTheCopyHasItsName) {
    province_table[0].gold = 500;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "a file without a name" : "a temporary name");
        inject_faults();
        no_unnamed_files = !unnamed;
        steps.clear();
        EXPECT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save\n");
        file_ops = saved_calls;
        no_unnamed_files = false;
        EXPECT_EQ(steps, (std::vector<std::string>{"link", "folder synced"}));
        fs::remove("rida.ini.save");
    }
}

// Names beside the file planted by someone else: the copy takes the first
// free one of the hundred, whichever it is; with all taken it goes home, and
// with the home folder full too, to the temporary folder.
TEST_F(EmergencyCopy, EveryNameTakenSendsTheCopyOn) {
    write_bytes("rida.ini.save", "planted");
    for (int n = 1; n <= 50; ++n) write_bytes("rida.ini.save." + std::to_string(n), "planted");
    province_table[0].gold = 500;
    EXPECT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save.51\n");
    EXPECT_EQ(read_bytes("rida.ini.save.51"), tables_image());
    for (int n = 1; n < 100; ++n) write_bytes("rida.ini.save." + std::to_string(n), "planted");
    province_table[0].gold = 500;
    EXPECT_EQ(write_emergency_copy(), WRITTEN + (home / flat).string() + "\n");
    EXPECT_EQ(read_bytes(home / flat), tables_image());
    EXPECT_EQ(write_emergency_copy(), WRITTEN + (home / flat).string() + ".1\n");

    inject_faults();
    link_fault = {ENOSPC, 1};  // the home folder's, beside the file every name is taken
    EXPECT_EQ(write_emergency_copy(), WRITTEN + (temp / flat).string() + "\n");
    EXPECT_EQ(read_bytes(temp / flat), tables_image());
    EXPECT_EQ(mode_of(temp / flat), 0600);
    EXPECT_EQ(read_bytes("rida.ini.save.99"), "planted");
}

TEST_F(EmergencyCopy, WhereNoPlaceTakesACopyTheLineSaysWhyForEach) {
    inject_faults();
    open_fault = {EACCES, -1};
    province_table[0].gold = 500;
    EXPECT_EQ(write_emergency_copy(), LOST + "rida.ini.save: no permission; " + (home / flat).string() +
                                          ": no permission; " + (temp / flat).string() + ": no permission\n");
    open_fault = {EXDEV, -1};
    unsetenv("HOME");  // the home folder from the user database then
    setenv("TMPDIR", "/nowhere", 1);
    prepare_emergency_copy(file);
    const std::string note(write_emergency_copy());
    EXPECT_TRUE(note.starts_with(LOST + "rida.ini.save: error " + std::to_string(EXDEV) + "; /")) << note;
    EXPECT_TRUE(note.ends_with("; /nowhere/" + flat + ": no such file; the folder \"/nowhere\" is missing\n")) << note;
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), 1);
}

// Where a place's folder is missing, the line names its first missing part,
// as it shows other names; a link there that leads nowhere, it does not name.
TEST_F(EmergencyCopy, AMissingFolderIsNamedWhereNoCopyCanBeMade) {
    fs::create_directory("a");
    fs::create_symlink("gone", "link");
    setenv("HOME", "/nowhere/home", 1);
    setenv("TMPDIR", (game / "link" / "tmp").c_str(), 1);
    file.name = "a/\x1b[2J/b/rida.ini";
    prepare_emergency_copy(file);
    province_table[0].gold = 500;
    std::string flat_here = (game / file.name).string() + ".save";
    std::replace(flat_here.begin(), flat_here.end(), '/', '%');
    flat_here.replace(flat_here.find('\x1b'), 1, "\\x1b");
    EXPECT_EQ(write_emergency_copy(),
              LOST + "a/\\x1b[2J/b/rida.ini.save: no such file; the folder \"a/\\x1b[2J\" is missing; " +
                  "/nowhere/home/" + flat_here + ": no such file; the folder \"/nowhere\" is missing; " +
                  (game / "link" / "tmp").string() + "/" + flat_here + ": no such file\n");
    EXPECT_EQ(names_in("."), (std::set<std::string>{"a", "link"}));
}

// Root writes into any folder, so the copy is tried as nobody, whose home
// folder takes it.
TEST_F(EmergencyCopy, AFolderThatTakesNoFileSendsTheCopyHome) {
    // nobody reaches the home folder by its path, through every folder above it
    const work_dir reachable{"zerariri-home", base_every_user_reaches(), false};
    home = reachable.path() / "home";
    fs::create_directory(home);
    setenv("HOME", home.c_str(), 1);
    prepare_emergency_copy(file);
    ASSERT_EQ(chmod(reachable.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(home.c_str(), NOBODY, NOBODY), 0);
    }
    province_table[0].gold = 500;
    const child_result child = run_child([] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) {
            return CHILD_SKIPPED;
        }
        const std::string_view note = write_emergency_copy();
        return std::fwrite(note.data(), 1, note.size(), stdout) == note.size() ? 0 : 1;
    });
    ASSERT_EQ(chmod(".", 0755), 0);
    if (child.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot become an unprivileged user";
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(child.out, WRITTEN + (home / flat).string() + "\n");
    EXPECT_EQ(read_bytes(home / flat), tables_image());
    EXPECT_EQ(names_in("."), std::set<std::string>{});
}

// Killed half-way where no file can be made without a name: the final name
// never shows up, let alone empty.
TEST_F(EmergencyCopy, AKillHalfWayLeavesNoEmptyCopy) {
    province_table[0].gold = 500;
    const child_result child = run_child([] {
        inject_faults();
        no_unnamed_files = kill_at_fsync = true;
        write_emergency_copy();
        return 0;
    });
    EXPECT_EQ(child.status, -1) << "not killed";
    EXPECT_EQ(names_in(".").count("rida.ini.save"), 0u);
    for (const auto& name : names_in(".")) EXPECT_EQ(read_bytes(name), tables_image()) << name;
    EXPECT_EQ(names_in(home), std::set<std::string>{});
}

// A path longer than any fixed buffer: the copy beside it under its whole name,
// and in the home folder under a name short enough for a folder.
TEST_F(EmergencyCopy, AVeryLongPathKeepsItsWholeName) {
    fs::path folder = ".";
    for (int depth = 0; depth < 8; ++depth) folder /= std::string(90, static_cast<char>('a' + depth));
    fs::create_directories(folder);
    const std::string name = (folder / "rida.ini").string();
    ASSERT_GT(fs::absolute(name).string().size(), 700u);
    file.name = name.c_str();
    prepare_emergency_copy(file);
    province_table[0].gold = 500;
    EXPECT_EQ(write_emergency_copy(), WRITTEN + name + ".save\n");
    EXPECT_EQ(read_bytes(name + ".save"), tables_image());

    inject_faults();
    link_fault = {ENOSPC, 1};
    const std::string note(write_emergency_copy());
    const std::set<std::string> in_home = names_in(home);
    ASSERT_EQ(in_home.size(), 1u);
    const std::string copy = *in_home.begin();
    EXPECT_LE(copy.size(), 255u);
    EXPECT_TRUE(copy.ends_with(std::string(90, 'h') + "%rida.ini.save")) << copy;
    EXPECT_EQ(note, WRITTEN + (home / copy).string() + "\n");
    EXPECT_EQ(read_bytes(home / copy), tables_image());
}

}  // namespace
