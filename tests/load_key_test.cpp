// l on the table: the data file read over the table, asked about first where
// the table holds unsaved changes, and nothing changed where it cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/key_word.h"
#include "data/data_file.h"
#include "data/fields.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int PROMPT_ROW = 23, STATUS_ROW = 24, FIRST_ROW = 2;
const std::string DROP_QUESTION = "変更を捨てて読み込みますか？(Yes=1/No=2)";
const std::string BESIDE_FILE = "内蔵データ(rida.ini未読込) ";

// The built-in scenario with the first province's gold at 99 and its
// daimyo's politics at 7: a mod as a player keeps it.
std::string mod_image() {
    set_default_tables();
    province_table[0].gold = 99;
    daimyo_table[0].politics = 7;
    std::string image = tables_image();
    set_default_tables();
    return image;
}

class LoadKey : public table_screen_test {
protected:
    work_dir dir{"zerariri-load-key"};

    // For a table of cases: the built-in scenario again, and no data file.
    void again() {
        restart();
        fs::remove_all("rida.ini");
    }

    // The gold of entry 0 as its cell shows it, without the marker's column.
    static std::string gold(const screen_model& s) { return cell_bytes(s, FIRST_ROW, 1).substr(1); }
    static bool gold_marked(const screen_model& s) { return s.row(FIRST_ROW)[marker(1) + 3].attr == CHANGED_ATTR; }
    static std::string status(const screen_model& s) { return row_utf8(s, STATUS_ROW); }
    static std::string message(const screen_model& s) { return row_utf8(s, PROMPT_ROW); }
    static std::string padded(const std::string& text) { return utf8(status_row(text)); }

    // Gold of entry 0 typed as 500: an unsaved change.
    void edit_gold() { backend.press(KEY_WORD_RIGHT).type(" ").line("500"); }
};

TEST_F(LoadKey, LoadsTheFileOverTheBuiltInTable) {
    const std::string mod = mod_image();
    write_bytes("rida.ini", mod);
    backend.mark("built-in").type("l").mark("loaded");
    run();
    const screen_model& before = backend.at("built-in");
    EXPECT_EQ(gold(before), " 42");
    EXPECT_EQ(status(before), padded(BESIDE_FILE + "変更無 " + STATUS_KEYS));

    const screen_model& loaded = backend.at("loaded");
    EXPECT_EQ(gold(loaded), " 99");
    EXPECT_EQ(row_utf8(loaded, FIRST_ROW, marker(9), marker(9) + 3), "   7");
    EXPECT_FALSE(gold_marked(loaded)) << "the file's values are no change";
    EXPECT_EQ(status(loaded), padded("rida.ini 変更無 " + STATUS_KEYS));
    EXPECT_EQ(message(loaded), std::string(SCREEN_COLS, ' '));
    EXPECT_EQ(tables_image(), mod);
    EXPECT_EQ(editor.file.source, table_source::data_file);
}

// With unsaved changes: 1 drops them for the file, and undo then stops at the
// file as loaded; 2 and Esc keep the table, changes and undo as they were.
TEST_F(LoadKey, UnsavedChangesAreAskedAboutFirst) {
    const struct {
        const char* what;
        std::uint16_t answer;
        bool loads;
    } cases[] = {
        {"1", '1', true},
        {"2", '2', false},
        {"Esc", KEY_WORD_ESC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        again();
        write_bytes("rida.ini", mod_image());
        edit_gold();
        backend.type("l").mark("asked").press(c.answer).mark("answered").type("u").mark("undone");
        run();
        const screen_model& asked = backend.at("asked");
        EXPECT_EQ(message(asked).substr(0, DROP_QUESTION.size()), DROP_QUESTION);
        EXPECT_EQ(gold(asked), "500");

        const screen_model& answered = backend.at("answered");
        EXPECT_EQ(message(answered), std::string(SCREEN_COLS, ' '));
        EXPECT_EQ(gold(answered), c.loads ? " 99" : "500");
        EXPECT_EQ(gold_marked(answered), !c.loads);
        EXPECT_EQ(status(answered), padded((c.loads ? "rida.ini 変更無 " : BESIDE_FILE + "未保存 ") + STATUS_KEYS));

        EXPECT_EQ(gold(backend.at("undone")), c.loads ? " 99" : " 42");
        EXPECT_EQ(std::int16_t{daimyo_table[0].politics}, c.loads ? 7 : 67);
    }
}

// The message row says why, in the words of the start's message and the
// line that standard error gets there; the table, its changes and undo stay.
TEST_F(LoadKey, AFileThatCannotBeReadChangesNothingAndSaysWhy) {
    const struct {
        const char* what;
        void (*make)();
        std::string said;
    } cases[] = {
        {"missing", [] {}, "rida.iniを読めません rida.ini: no such file"},
        {"short", [] { write_bytes("rida.ini", mod_image().substr(0, 100)); },
         "ファイルを読めません。 rida.ini: 100 bytes, fewer than 1856"},
        {"a folder", [] { fs::create_directory("rida.ini"); }, "rida.iniを読めません rida.ini: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        again();
        c.make();
        edit_gold();
        backend.mark("edited").type("l").mark("refused").type("u").mark("undone");
        run();
        const screen_model& refused = backend.at("refused");
        std::string row = cp932(c.said);
        row.resize(SCREEN_COLS, ' ');
        EXPECT_EQ(message(refused), utf8(row));
        EXPECT_EQ(gold(refused), "500");
        EXPECT_TRUE(gold_marked(refused));
        EXPECT_EQ(status(refused), status(backend.at("edited")));
        EXPECT_EQ(gold(backend.at("undone")), " 42");
        EXPECT_EQ(editor.file.source, table_source::built_in);
    }
}

// The question about dropping changes may stand for a while: the file is read
// again after the answer, so that what another program wrote meanwhile is
// what the table shows.
TEST_F(LoadKey, TheFileIsReadAfterTheAnswer) {
    write_bytes("rida.ini", mod_image());
    set_default_tables();
    province_table[0].gold = 77;
    const std::string later = tables_image();
    set_default_tables();
    edit_gold();
    backend.type("l").press('1');
    backend.watch = [&](const screen_model& s) {
        if (message(s).starts_with(DROP_QUESTION)) write_bytes("rida.ini", later);
    };
    run();
    EXPECT_EQ(tables_image(), later);
    EXPECT_FALSE(tables_changed(editor.file));
}

// A refusal takes the whole row; what comes next on the row (the save's
// question, the prompt of a value) covers all of it, not only its own width.
TEST_F(LoadKey, WhatFollowsARefusalLeavesNothingOfIt) {
    const auto alone = [](const std::string& row, const std::string& text) {
        if (!row.starts_with(text)) return false;
        for (std::size_t i = text.size(); i < row.size();) {
            if (row[i] == ' ') {
                ++i;
            } else if (row.compare(i, 3, "　") == 0) {
                i += 3;
            } else {
                return false;
            }
        }
        return true;
    };
    write_bytes("rida.ini", mod_image().substr(0, 100));
    backend.type("l").mark("refused").type("s").mark("asked").press('2').type(" ").mark("typing");
    run();
    EXPECT_NE(message(backend.at("refused")).find("100 bytes, fewer than 1856"), std::string::npos);
    EXPECT_TRUE(
        alone(message(backend.at("asked")), "rida.iniは読み込んでいません。内蔵データで上書きしますか？(Yes=1/No=2)"))
        << message(backend.at("asked"));
    EXPECT_TRUE(alone(message(backend.at("typing")), "名称 (cancel='/') ->")) << message(backend.at("typing"));
}

// l reads the file that /l named, the one the status line names; a name too
// long for the row keeps the end of the message, where the reason is.
TEST_F(LoadKey, ReadsTheFileThatTheCommandLineNamed) {
    fs::create_directory("mods");
    write_bytes("mods/a.ini", mod_image());
    {
        const named_data_file named(editor.file, "mods/a.ini");
        backend.type("l").mark("loaded");
        run();
    }
    EXPECT_EQ(gold(backend.at("loaded")), " 99");
    EXPECT_EQ(status(backend.at("loaded")), padded("mods/a.ini 変更無 " + STATUS_KEYS));

    again();
    const std::string name = "mods/" + std::string(60, 'n') + ".ini";
    const named_data_file named(editor.file, name);
    backend.type("l").mark("refused");
    run();
    const std::string shown = message(backend.at("refused"));
    EXPECT_EQ(shown.substr(0, 3), "...");
    EXPECT_TRUE(shown.ends_with(std::string(10, 'n') + ".ini: no such file")) << shown;
    EXPECT_EQ(gold(backend.at("refused")), " 42");
}

}  // namespace
