// The emergency copies found again as the table screen starts: the newest one
// that counts is offered, 1 takes its values as unsaved changes that u takes
// back, 2 leaves it, and nothing that is no copy of the user's own is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/key_word.h"
#include "data/data_file.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/emergency_copy.h"
#include "editor/kept_copies.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int PROMPT_ROW = 23, STATUS_ROW = 24, FIRST_ROW = 2;
const std::string OFFER = " に保存されなかった変更があります。戻しますか？(Yes=1/No=2)";

// The built-in scenario with entry 0's gold at gold: the data file, or a copy of it with an edit.
std::string image_with_gold(int gold) {
    set_default_tables();
    province_table[0].gold = static_cast<std::int16_t>(gold);
    std::string image = tables_image();
    set_default_tables();
    return image;
}

// A file's modification time set seconds from now, so that copies and the
// data file stand in a known order.
void age(const fs::path& path, int seconds) {
    timeval now{};
    gettimeofday(&now, nullptr);
    const timeval times[2] = {{now.tv_sec + seconds, 0}, {now.tv_sec + seconds, 0}};
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
}

void copy_at(const fs::path& path, const std::string& bytes, int seconds) {
    write_bytes(path, bytes);
    age(path, seconds);
}

class KeptCopies : public table_screen_test {
protected:
    void SetUp() override {
        table_screen_test::SetUp();
        for (const char* name : {"HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved_environment.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const char* folder : {"game", "home", "tmp"}) fs::create_directory(folder);
        home = fs::absolute("home");
        setenv("HOME", home.c_str(), 1);
        setenv("TMPDIR", fs::absolute("tmp").c_str(), 1);
        ASSERT_EQ(chdir("game"), 0);
        flat = (fs::current_path() / "rida.ini").string();
        std::replace(flat.begin(), flat.end(), '/', '%');
        flat += ".save";
        prepare_emergency_copy(editor.file);
        data_file();
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_environment) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    }

    // The data file, a minute old.
    static void data_file() { copy_at("rida.ini", image_with_gold(42), -60); }
    // The table screen as /l starts it.
    void run_loaded() {
        ASSERT_TRUE(load_data(editor.file).ok());
        run();
    }
    static void copy(const fs::path& path, int gold, int seconds = 0) { copy_at(path, image_with_gold(gold), seconds); }
    static std::string message(const screen_model& s) { return row_utf8(s, PROMPT_ROW); }
    static std::string status(const screen_model& s) { return row_utf8(s, STATUS_ROW); }
    static std::string gold(const screen_model& s) { return cell_bytes(s, FIRST_ROW, 1).substr(1); }
    static bool gold_marked(const screen_model& s) { return s.row(FIRST_ROW)[marker(1) + 3].attr == CHANGED_ATTR; }

    work_dir dir{"zerariri-kept"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_environment;
    fs::path home;
    std::string flat;  // the name of a copy in the home or the temporary folder
};

// 1: the copy's values over the file's, changed and unsaved, each taken back
// by u; a save removes the copy. 2 and Esc: the table as the file has it, the
// copy left and named.
TEST_F(KeptCopies, TheCopyIsOfferedAndTakenOrLeft) {
    const struct {
        const char* what;
        std::uint16_t answer;
        bool taken;
    } cases[] = {{"1", '1', true}, {"2", '2', false}, {"Esc", KEY_WORD_ESC, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        data_file();
        copy("rida.ini.save", 500);
        backend.mark("asked").press(c.answer).mark("answered").type("u").mark("undone");
        if (c.taken) backend.press(KEY_WORD_CTRL_R);
        backend.type("s1");
        backend.mark("saved");
        run_loaded();
        const screen_model& asked = backend.at("asked");
        EXPECT_TRUE(message(asked).starts_with("rida.ini.save" + OFFER)) << message(asked);
        EXPECT_EQ(gold(asked), " 42");

        const screen_model& answered = backend.at("answered");
        EXPECT_EQ(message(answered), std::string(SCREEN_COLS, ' '));
        EXPECT_EQ(gold(answered), c.taken ? "500" : " 42");
        EXPECT_EQ(gold_marked(answered), c.taken);
        EXPECT_EQ(status(answered), utf8(status_row(c.taken ? "rida.ini 未保存 rida.ini.saveから " + STATUS_KEYS
                                                            : "rida.ini 変更無 rida.ini.saveあり " + STATUS_KEYS)));
        EXPECT_EQ(gold(backend.at("undone")), " 42");
        EXPECT_EQ(status(backend.at("saved")), utf8(status_row("rida.ini 変更無 " + STATUS_KEYS)));
        EXPECT_EQ(read_bytes("rida.ini"), image_with_gold(c.taken ? 500 : 42));
        EXPECT_EQ(fs::exists("rida.ini.save"), !c.taken) << "a save of what the copy brought removes it, no other";
        fs::remove("rida.ini.save");
    }
}

// Only a copy of the user's own, of an image's size, newer than the data file
// and not what it holds counts; a link, a FIFO or a folder under the name is
// never opened, and another user's file is not read.
TEST_F(KeptCopies, OnlyASoundNewerCopyIsOffered) {
    const struct {
        const char* what;
        void (*make)();
    } cases[] = {
        {"older than the file", [] { copy_at("rida.ini.save", image_with_gold(500), -120); }},
        {"what the file holds", [] { copy_at("rida.ini.save", image_with_gold(42), 0); }},
        {"short", [] { copy_at("rida.ini.save", image_with_gold(500).substr(0, 100), 0); }},
        {"long", [] { copy_at("rida.ini.save", image_with_gold(500) + "x", 0); }},
        {"a link to a copy",
         [] {
             copy_at("elsewhere", image_with_gold(500), 0);
             fs::create_symlink("elsewhere", "rida.ini.save");
         }},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("rida.ini.save", 0600), 0); }},
        {"a folder", [] { fs::create_directory("rida.ini.save"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        c.make();
        backend.mark("started");
        run_loaded();
        EXPECT_EQ(message(backend.at("started")), std::string(SCREEN_COLS, ' '));
        EXPECT_EQ(status(backend.at("started")), utf8(status_row("rida.ini 変更無 " + STATUS_KEYS)));
        EXPECT_EQ(editor.kept.state, kept_copy::none);
        fs::remove_all("rida.ini.save");
        fs::remove_all("elsewhere");
    }
    if (geteuid() == 0) {
        restart();
        copy("rida.ini.save", 500);
        ASSERT_EQ(chown("rida.ini.save", 65534, 65534), 0);
        backend.mark("started");
        run_loaded();
        EXPECT_EQ(editor.kept.state, kept_copy::none) << "another user's file";
    }
}

// Copies in every place the copy goes, under any of its numbers: the newest
// is offered and the others counted; a plain start beside the file offers it
// too, and 1 starts from the file.
TEST_F(KeptCopies, TheNewestOfEveryPlaceIsOfferedWithTheCount) {
    copy("rida.ini.save", 300, -10);
    copy("rida.ini.save.7", 400, -5);
    copy(home / flat, 500, 0);
    backend.mark("asked").press('1').mark("taken");
    run();  // without /l: the built-in scenario beside the file
    const std::string asked = message(backend.at("asked"));
    EXPECT_TRUE(asked.ends_with("%rida.ini.save に未保存の変更があります(ほか2件)。戻しますか？(Yes=1/No=2)")) << asked;
    EXPECT_TRUE(asked.starts_with("...")) << "the home folder's long name gives way from its start";
    EXPECT_EQ(gold(backend.at("taken")), "500");
    EXPECT_EQ(editor.file.source, table_source::data_file);
    const std::string taken = tables_image();
    EXPECT_EQ(taken, image_with_gold(500));
}

}  // namespace
