// The emergency copy on Windows: beside the data file, else in the user's
// profile folder, else in the temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/data_file.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/editor_state.h"
#include "editor/emergency_copy.h"
#include "editor/kept_copies.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string WRITTEN = "zerariri: the unsaved changes are in ";

// Goes through u8string because a path built from a plain string on Windows is read in the active
// code page, not as UTF-8.
fs::path named(const std::string& utf8_name) { return fs::path(std::u8string(utf8_name.begin(), utf8_name.end())); }
std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

class emergency_copy_windows : public testing::Test {
protected:
    void SetUp() override {
        set_default_tables();
        for (const wchar_t* name : {L"USERPROFILE", L"TMP", L"TEMP"}) {
            const wchar_t* value = _wgetenv(name);
            saved.emplace_back(name, value != nullptr ? value : L"");
        }
        for (const char* folder : {"game", "home", "tmp"}) fs::create_directory(folder);
        home = fs::absolute("home");
        temp = fs::absolute("tmp");
        use_folders(home, temp);
        fs::current_path("game");
        province_table[0].gold = 500;
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) _wputenv_s(name.c_str(), value.c_str());
    }
    static void use_folders(const fs::path& profile, const fs::path& temporary) {
        _wputenv_s(L"USERPROFILE", profile.c_str());
        _wputenv_s(L"TMP", temporary.c_str());
        _wputenv_s(L"TEMP", temporary.c_str());
    }
    // The name a copy of the file takes where it is not beside it.
    static std::string flat_name(const std::string& name) {
        std::string flat = utf8(fs::absolute(name).lexically_normal());
        std::replace_if(
            flat.begin(), flat.end(), [](char c) { return c == '\\' || c == '/' || c == ':'; }, '%');
        return flat + ".save";
    }

    work_dir dir{"zerariri-copy"};
    editor_state editor;  // the built-in scenario, as the program starts
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    fs::path home, temp;
};

TEST_F(emergency_copy_windows, takes_the_first_free_name_beside_the_file_and_leaves_nothing_else) {
    write_bytes("rida.ini.save", "older copy");
    prepare_emergency_copy(editor.file);
    EXPECT_EQ(write_emergency_copy(), WRITTEN + "rida.ini.save.1\n");
    EXPECT_EQ(read_bytes("rida.ini.save.1"), tables_image());
    EXPECT_EQ(read_bytes("rida.ini.save"), "older copy");
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini.save", "rida.ini.save.1"}));
}

// A data file whose folder has gone: the copy goes to the profile folder, and
// where that has gone too, to the temporary folder.
TEST_F(emergency_copy_windows, a_folder_that_takes_no_copy_sends_it_on) {
    editor.file.name = "gone\\rida.ini";
    const std::string flat = flat_name("gone\\rida.ini");
    prepare_emergency_copy(editor.file);
    EXPECT_EQ(write_emergency_copy(), WRITTEN + utf8(home / named(flat)) + "\n");
    EXPECT_EQ(read_bytes(home / named(flat)), tables_image());

    use_folders(home / "gone", temp);
    prepare_emergency_copy(editor.file);
    EXPECT_EQ(write_emergency_copy(), WRITTEN + utf8(temp / named(flat)) + "\n");
    EXPECT_EQ(read_bytes(temp / named(flat)), tables_image());

    use_folders(home / "gone", temp / "gone");
    prepare_emergency_copy(editor.file);
    const std::string note(write_emergency_copy());
    // Each names the folder that is missing.
    const auto missing = [](const fs::path& folder) {
        return "no such file; the folder \"" + utf8(folder) + "\" is missing";
    };
    EXPECT_EQ(note, "zerariri: the unsaved changes are lost: gone\\rida.ini.save: " + missing("gone") + "; " +
                        utf8(home / "gone" / named(flat)) + ": " + missing(home / "gone") + "; " +
                        utf8(temp / "gone" / named(flat)) + ": " + missing(temp / "gone") + "\n");
    EXPECT_EQ(names_in(home), std::set<std::string>{flat});
    EXPECT_EQ(names_in(temp), std::set<std::string>{flat});
}

// The copy a closed window left is found again beside a data file older than
// it, in the profile folder too; a folder or a short file under its name is
// not, and a save of what it brought removes that copy alone.
TEST_F(emergency_copy_windows, a_copy_is_found_again_and_a_save_of_it_removes_it) {
    const std::string mod = tables_image();  // gold at 500
    set_default_tables();
    write_bytes("rida.ini", tables_image());
    const FILETIME old = {0x10000000, 0x01d00000};  // 2015: older than any copy made now
    const HANDLE file = CreateFileW(L"rida.ini", FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &old);
    CloseHandle(file);
    ASSERT_TRUE(load_data(editor.file).ok());
    prepare_emergency_copy(editor.file);
    fs::create_directory("rida.ini.save");
    write_bytes("rida.ini.save.1", mod.substr(0, 100));
    write_bytes("rida.ini.save.2", mod);
    write_bytes(home / flat_name("rida.ini"), "not a copy");
    EXPECT_EQ(find_kept_copies(editor.kept, editor.file).shown, "rida.ini.save.2");
    fs::rename("rida.ini.save.2", home / flat_name("rida.ini"));
    const found_copy found = find_kept_copies(editor.kept, editor.file);
    EXPECT_EQ(found.count, 1);
    EXPECT_EQ(found.shown, utf8(home / flat_name("rida.ini")));
    take_kept_copy(editor.kept, editor.undo, editor.file);
    EXPECT_EQ(tables_image(), mod);
    EXPECT_TRUE(save_tables(editor.file, false).ok());
    kept_copy_saved(editor.kept);
    EXPECT_FALSE(fs::exists(home / flat_name("rida.ini")));
    EXPECT_EQ(names_in("."), (std::set<std::string>{"rida.ini", "rida.ini.save", "rida.ini.save.1", "rida.ini~"}));
}

}  // namespace
