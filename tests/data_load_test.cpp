#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "console/console.h"
#include "console/cp932.h"
#include "console/scripted_backend.h"
#include "data/data_file.h"
#include "data/tables.h"
#include "screen_text.h"
#include "data_file_helpers.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(DataLoad, AWholeImageLoadsAndAnythingLessIsRefused) {
    struct load_case {
        const char* what;
        int size;  // of the file; -1 for none, -2 for a folder of that name
        const char* output;
    };
    const load_case cases[] = {
        {"exactly 1856 bytes", 1856, ""},
        {"bytes past the image", 1900, ""},
        {"one byte short", 1855, "ファイルを読めません。\n"},
        {"empty", 0, "ファイルを読めません。\n"},
        {"missing", -1, "rida.iniを読めません\n"},
        {"a folder", -2, "rida.iniを読めません\n"},
    };
    const work_dir dir{"zerariri-load"};
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_default_tables();
        const std::string defaults = tables_image();
        fs::remove_all("rida.ini");
        const std::string image = patterned_image(c.size < 0 ? 0 : static_cast<std::size_t>(c.size));
        if (c.size >= 0) write_bytes("rida.ini", image);
        if (c.size == -2) fs::create_directory("rida.ini");

        testing::internal::CaptureStdout();
        const bool loaded = load_data();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(loaded, *c.output == '\0');
        EXPECT_EQ(tables_image(), loaded ? image.substr(0, IMAGE_SIZE) : defaults);
    }
}

TEST(DataFileName, LoadsFromTheNamedFileAndItsLoadMessageNamesIt) {
    const work_dir dir{"zerariri-named"};
    fs::create_directory("mods");
    const std::string image = patterned_image();
    write_bytes("mods/a.ini", image);
    set_data_file_name("mods/a.ini");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(load_data());
    set_data_file_name("mods/none.ini");
    EXPECT_FALSE(load_data());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mods/none.iniを読めません\n");
    set_data_file_name("rida.ini");
    EXPECT_EQ(tables_image(), image);
    set_default_tables();
}

// The question names the file; the messages after it, and the blank the table
// screen writes after them, cover it whole.
TEST(DataFileName, TheQuestionNamesTheFileAndTheMessagesCoverIt) {
    const std::string long_name = "folder_with_a_long_name/" + std::string(40, 'x') + "/奥羽.ini";
    const struct {
        std::string name;
        std::string question;  // UTF-8
    } cases[] = {
        {"rida.ini", "rida.iniを上書きしますか？(Yes=1/No=2)"},
        {"奥羽.ini", "奥羽.iniを上書きしますか？(Yes=1/No=2)"},
        {"a", "aを上書きしますか？(Yes=1/No=2)"},
        {"mod/" + std::string(46, 'n'), "mod/" + std::string(46, 'n') + "を上書きしますか？(Yes=1/No=2)"},  // 80 columns
        {long_name, "..." + std::string(38, 'x') + "/奥羽.iniを上書きしますか？(Yes=1/No=2)"},
    };
    const work_dir dir{"zerariri-question"};
    fs::create_directories("mod");
    fs::create_directories("folder_with_a_long_name/" + std::string(40, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(c.name, "old");
        set_data_file_name(c.name.c_str());
        scripted_backend keys;
        keys.type("1");
        save_with(keys);
        const std::string asked = row_utf8(keys.waits.at(0), 23);
        EXPECT_EQ(asked.substr(0, c.question.size()), c.question);
        EXPECT_EQ(asked.find_first_not_of(' ', c.question.size()), std::string::npos) << "beyond the question";
        EXPECT_EQ(read_bytes(c.name), tables_image());
        const std::size_t covered = std::max<std::size_t>(cp932(c.question).size(), 38);
        const std::string message = model_row_text(console_screen(), 23);
        EXPECT_EQ(message.substr(0, cp932("セーブしました。").size()), cp932("セーブしました。"));
        EXPECT_EQ(utf8(message.substr(cp932("セーブしました。").size(), covered - cp932("セーブしました。").size()))
                      .find_first_not_of("　 "),
                  std::string::npos);
        EXPECT_GE(save_blank().size(), covered);
        EXPECT_EQ(utf8(save_blank()).find_first_not_of("　 "), std::string::npos);
    }
    set_data_file_name("rida.ini");
    EXPECT_EQ(save_blank(), cp932("　　　　　　　　　　　　　　　　　　　"));
}

}  // namespace
