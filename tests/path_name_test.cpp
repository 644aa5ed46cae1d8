// A file's name taken apart, put together and made full by the system's own
// rules: held to what the C++ library's path type makes of the same names on
// the same system, which the program itself does without.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/path_name.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Names as a user gives them; on Linux a backslash and a colon are a name's own
// characters. (Not a share's \\server\share\..., which the library's path
// type on Windows makes a path on drive C:.)
constexpr const char* names[] = {
    "rida.ini",       "game/rida.ini",       "/rida.ini",       "game//mods/rida.ini", "./rida.ini",
    "../up/rida.ini", "a/./b/../rida.ini",   "/../rida.ini",    "C:\\game\\rida.ini",  "C:rida.ini",
    "\\rida.ini",     "game\\mods/rida.ini", "ゲーム/リダ.ini",
};

TEST(path_name, splits_joins_and_makes_full_as_the_system_reads_a_name) {
    work_dir dir{"zerariri-path"};
    fs::create_directory("folder");
    fs::current_path("folder");  // so that ".." has somewhere to go
    for (const char* name : names) {
        const fs::path path(std::u8string(reinterpret_cast<const char8_t*>(name)));
        const path_parts parts = split_path(name);
        EXPECT_EQ(parts.folder, utf8(path.parent_path())) << name;
        EXPECT_EQ(parts.file, utf8(path.filename())) << name;
        EXPECT_EQ(join_path(parts.folder, parts.file), utf8(path.parent_path() / path.filename())) << name;
        EXPECT_EQ(full_path(name), utf8(fs::absolute(path).lexically_normal())) << name;
    }
}

}  // namespace
