// The emergency copy as the program writes it on a signal or at the end of its input.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "data/scenario_image.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/emergency_copy.h"
#include "linux/forked_child.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

class EmergencyCopy : public testing::Test {
protected:
    void SetUp() override { set_default_tables(); }
    work_dir dir{"zerariri-copy"};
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
    EXPECT_EQ(write_emergency_copy(), "zerariri: the unsaved changes are in rida.ini.save.2\n");
    EXPECT_EQ(read_bytes("rida.ini.save.2"), tables_image());
    daimyo_table[15].charisma = 1;
    EXPECT_EQ(write_emergency_copy(), "zerariri: the unsaved changes are in rida.ini.save.3\n");
    EXPECT_EQ(read_bytes("rida.ini.save.3"), tables_image());
    EXPECT_EQ(read_bytes("victim"), "mine");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("rida.ini.save")));
    struct stat st {};
    ASSERT_EQ(stat("rida.ini.save.3", &st), 0);
    EXPECT_EQ(
        st.st_mode & 0777, 0666u & ~[] {
            const mode_t m = umask(0);
            umask(m);
            return m;
        }());
}

// Another user's link planted in a folder everyone may write: never followed.
TEST_F(EmergencyCopy, APlantedLinkInAStickySharedFolderIsNotFollowed) {
    fs::create_directory("shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
    write_bytes("victim", "theirs");
    fs::create_symlink("../victim", "shared/rida.ini.save");
    if (geteuid() == 0) {
        ASSERT_EQ(lchown("shared/rida.ini.save", 65534, 65534), 0);  // another user's
    }
    ASSERT_EQ(chdir("shared"), 0);
    province_table[0].gold = 500;
    const std::string note(write_emergency_copy());
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(note, "zerariri: the unsaved changes are in rida.ini.save.1\n");
    EXPECT_EQ(read_bytes("victim"), "theirs");
    EXPECT_EQ(read_bytes("shared/rida.ini.save.1"), tables_image());
}

// Root writes into any folder, so the copy is tried as nobody.
TEST_F(EmergencyCopy, AFolderThatTakesNoFileSaysTheChangesAreLost) {
    ASSERT_EQ(chmod(".", 0555), 0);
    province_table[0].gold = 500;
    const child_result child = run_child([] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            return CHILD_SKIPPED;
        }
        const std::string_view note = write_emergency_copy();
        return std::fwrite(note.data(), 1, note.size(), stdout) == note.size() ? 0 : 1;
    });
    const std::string& note = child.out;
    ASSERT_EQ(chmod(".", 0755), 0);
    if (child.status == CHILD_SKIPPED) GTEST_SKIP() << "cannot become an unprivileged user";
    EXPECT_EQ(child.status, 0) << child.err;
    EXPECT_EQ(note, "zerariri: rida.ini.save: cannot be written; the unsaved changes are lost\n");
    EXPECT_EQ(names_in("."), std::set<std::string>{});
}

}  // namespace
