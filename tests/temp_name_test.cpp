// The names of a save's temporary files, which the sweep of abandoned ones
// must tell from every name a user could give a file.
#include <gtest/gtest.h>

#include <string>

#include "data/file_write.h"

namespace {

std::string temp_name_for(const std::string& base, std::uint64_t random) {
    char name[TEMP_NAME_SIZE];
    make_temp_name(name, base, random);
    return name;
}

TEST(TempName, CarriesTheFilesNameAndTheMarker) {
    EXPECT_EQ(temp_name_for("rida.ini", 0), ".rida.ini.zerariri-tmp.aaaaaaaa");
    EXPECT_EQ(temp_name_for("rida.ini", 35), ".rida.ini.zerariri-tmp.9aaaaaaa");
    const std::string name = temp_name_for("rida.ini", 0x123456789abcdefULL);
    EXPECT_TRUE(is_temp_name(name, "rida.ini")) << name;
    EXPECT_FALSE(is_temp_name(name, "mod.ini")) << "another file's";
}

TEST(TempName, NoNameAUserWouldPickIsTakenForOne) {
    for (const char* name :
         {".zerariri-backup", ".zerariri-config", ".zerariri-abc123",            // the old pattern
          "rida.ini.zerariri-tmp.abcdefgh",                                      // no leading dot
          ".rida.ini.zerariri-tmp.abcdefg", ".rida.ini.zerariri-tmp.abcdefghi",  // seven and nine letters
          ".rida.ini.zerariri-tmp.ABCDEFGH",                                     // letters it never writes
          ".rida.ini.zerariri-tmp.abcd.fgh", ".rida.ini.zerariri-tmp.abcdefgh~", ".rida.ini~.zerariri-tmp.abcdefgh",
          ".rida.ini.zerariri.abcdefgh", "rida.ini", ""}) {
        EXPECT_FALSE(is_temp_name(name, "rida.ini")) << name;
    }
}

// The longest name a folder takes is 255 bytes: a long file name is cut to
// leave room, before a whole UTF-8 character, and still told apart.
TEST(TempName, ALongFileNameIsCutToFitAtAWholeCharacter) {
    std::string kanji;
    for (int i = 0; i < 84; ++i) kanji += "奥";  // 252 bytes
    for (const std::string& base : {std::string(255, 'n'), kanji + ".ini"}) {
        const std::string name = temp_name_for(base, 7);
        EXPECT_LE(name.size(), TEMP_NAME_SIZE - 1);
        EXPECT_TRUE(is_temp_name(name, base));
        const std::string kept = name.substr(1, name.size() - 1 - TEMP_MARKER.size() - TEMP_LETTERS);
        EXPECT_EQ(base.substr(0, kept.size()), kept);
        EXPECT_NE(static_cast<unsigned char>(base[kept.size()]) & 0xC0, 0x80) << "cut inside a character";
    }
}

// Only a file of the same size and first bytes is the one seen before; where
// the bytes could not be read, its time tells.
TEST(FileStamp, DiffersInSizeBytesOrWhereUnreadTime) {
    const file_stamp seen{true, 4, 100, true, "abcd"};
    const struct {
        const char* what;
        file_stamp now;
        bool differs;
    } cases[] = {
        {"the same", {true, 4, 100, true, "abcd"}, false},
        {"written again with the same bytes", {true, 4, 200, true, "abcd"}, false},
        {"other bytes with the same time", {true, 4, 100, true, "abce"}, true},
        {"another size", {true, 5, 100, true, "abcd"}, true},
        {"unreadable, the same time", {true, 4, 100, false, ""}, false},
        {"unreadable, another time", {true, 4, 200, false, ""}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(stamp_differs(seen, c.now), c.differs) << c.what;
}

}  // namespace
