/*
 * Runs load_data and the save question on real files in a scratch folder. The tables are state
 * shared by the whole program, so the tests set them to the defaults, load, and compare
 * tables_image() with either the file's bytes or the earlier contents. A refused load must leave
 * the tables as they were and give matching texts for the screen and the error stream.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_file.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/file_prompts.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

// A refused load says what it always said on standard output, and the file
// and why on standard error, in the words of the text commands.
TEST(DataLoad, AWholeImageLoadsAndAnythingLessIsRefused) {
    struct load_case {
        const char* what;
        int size;  // of the file; -1 for none, -2 for a folder of that name
        const char* output;
        const char* error;
    };
    const load_case cases[] = {
        {"exactly 1856 bytes", 1856, "", ""},
        {"bytes past the image", 1900, "", ""},
        {"one byte short", 1855, "ファイルを読めません。\n", "rida.ini: 1855 bytes, fewer than 1856\n"},
        {"empty", 0, "ファイルを読めません。\n", "rida.ini: 0 bytes, fewer than 1856\n"},
        {"missing", -1, "rida.iniを読めません\n", "rida.ini: no such file\n"},
        {"a folder", -2, "rida.iniを読めません\n", "rida.ini: not a regular file\n"},
    };
    const work_dir dir{"zerariri-load"};
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have loaded its image, so the defaults are set again; the snapshot
        // is what a refused load must leave behind.
        set_default_tables();
        const std::string defaults = tables_image();
        fs::remove_all("rida.ini");
        // A negative size is a marker and would wrap to a huge std::size_t if cast, so it becomes
        // 0 here.
        const std::string image = patterned_image(c.size < 0 ? 0 : static_cast<std::size_t>(c.size));
        if (c.size >= 0) write_bytes("rida.ini", image);
        if (c.size == -2) fs::create_directory("rida.ini");

        table_file file;
        const file_outcome outcome = load_data(file);
        const bool loaded = outcome.ok();
        EXPECT_EQ(loaded ? "" : error_line(outcome), c.error);
        EXPECT_EQ(loaded ? "" : cp932_to_locale(screen_text(outcome)) + "\n", c.output);
        // An empty output marks the cases that must load.
        EXPECT_EQ(loaded, *c.output == '\0');
        // Bytes past IMAGE_SIZE are ignored, so the 1900-byte file is compared by its leading part
        // alone.
        EXPECT_EQ(tables_image(), loaded ? image.substr(0, IMAGE_SIZE) : defaults);
    }
}

TEST(DataFileName, LoadsFromTheNamedFileAndItsLoadMessageNamesIt) {
    const work_dir dir{"zerariri-named"};
    fs::create_directory("mods");
    const std::string image = patterned_image();
    write_bytes("mods/a.ini", image);
    table_file file;
    {
        const named_data_file named(file, "mods/a.ini");
        EXPECT_TRUE(load_data(file).ok());
    }
    {
        const named_data_file named(file, "mods/none.ini");
        const file_outcome refused = load_data(file);
        EXPECT_EQ(error_line(refused), "mods/none.ini: no such file\n");
        EXPECT_EQ(cp932_to_locale(screen_text(refused)), "mods/none.iniを読めません");
    }
    // Checked after the refused load too: the tables still hold a.ini.
    EXPECT_EQ(tables_image(), image);
    set_default_tables();
}

TEST(DataFileName, TheQuestionNamesTheFileAndTheMessagesCoverIt) {
    const struct {
        // The question's fixed part takes 30 columns: 18 for nine wide characters, 12 for the
        // rest. With 46 n's the name takes 50, making 80; with 47 it would be 81, so "..."
        // replaces "mod/" and brings it back to 80.
        std::string name, question;  // UTF-8
    } cases[] = {
        {"rida.ini", "rida.iniを上書きしますか？(Yes=1/No=2)"},
        {"a", "aを上書きしますか？(Yes=1/No=2)"},
        {"mod/" + std::string(46, 'n'),
         "mod/" + std::string(46, 'n') + "を上書きしますか？(Yes=1/No=2)"},  // 80 columns
        {"mod/" + std::string(47, 'n'), "..." + std::string(47, 'n') + "を上書きしますか？(Yes=1/No=2)"},
    };
    const work_dir dir{"zerariri-question"};
    fs::create_directory("mod");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_save_asking(c.name, c.question);
    }
    EXPECT_EQ(save_blank(editor_state{}), cp932("　　　　　　　　　　　　　　　　　　　"));
}

}  // namespace
