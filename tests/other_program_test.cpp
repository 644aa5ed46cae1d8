// Another program run by its arguments, as --git-setup and --merge run git:
// here the editor itself, found beside the tests by this program's own path.
#include <gtest/gtest.h>

#include <string>

#include "console/other_program.h"
#include "data_file_helpers.h"
#include "work_dir.h"

namespace {

// build/tests/unit_tests -> build/zerariri, with the same ".exe" where the system has one.
std::string editor_beside_the_tests() {
    const std::string self = own_program_path();
    const std::size_t slash = self.find_last_of("/\\");
    const std::string extension = self.ends_with(".exe") ? ".exe" : "";
    return self.substr(0, slash) + self[slash] + ".." + self[slash] + "zerariri" + extension;
}

}  // namespace

TEST(OtherProgram, RunsItWithEachArgumentWholeAndGivesItsOutput) {
    const std::string self = own_program_path();
    ASSERT_FALSE(self.empty());
    EXPECT_NE(self.find("unit_tests"), std::string::npos) << self;
    const std::string editor = editor_beside_the_tests();
    std::string out;
    ASSERT_EQ(run_program({editor, "--version"}, out), 0) << editor;
    EXPECT_TRUE(out.starts_with("zerariri ")) << out;
    // A name with blanks reaches it as one argument: equal files, status 0.
    const work_dir dir{"zerariri-other-program"};
    write_bytes("a mod's  rida.ini", patterned_image());
    EXPECT_EQ(run_program({editor, "--diff", "a mod's  rida.ini", "a mod's  rida.ini"}, out), 0);
    EXPECT_EQ(out, "");
    // What it says on standard error is not the caller's; its status is.
    EXPECT_EQ(run_program({editor, "--diff", "a mod's  rida.ini", "missing.ini"}, out), 2);
    EXPECT_EQ(out, "");
}

TEST(OtherProgram, OneThatCannotBeRunIsNoStatus) {
    std::string out = "left";
    EXPECT_EQ(run_program({"zerariri-no-such-program"}, out), -1);
    EXPECT_EQ(out, "");
}
