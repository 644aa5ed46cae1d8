// The status line, the changed values' attribute, and Esc before unsaved changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_word.h"
#include "data/data_file.h"
#include "data/fields.h"
#include "data/file_outcome.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/status_line.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "text/shortened.h"
#include "work_dir.h"

namespace {

const std::string LEAVE_QUESTION = "変更を保存せずに終了しますか？(Yes=1/No=2)";

std::string status_utf8(const screen_model& s) { return row_utf8(s, s.rows - 1); }

std::string padded(const std::string& utf8_text) { return utf8(status_row(utf8_text)); }

class StatusLine : public table_screen_test {
protected:
    work_dir dir{"zerariri-status"};

    // The attributes of row r, columns first..last, as one character each: '.' plain, 'C' changed.
    static std::string attrs(const screen_model& s, int r, int first, int last) {
        std::string out;
        for (int col = first; col <= last; ++col) {
            const std::uint8_t a = s.row(r)[col].attr;
            out += a == BLANK_ATTR ? '.' : a == CHANGED_ATTR ? 'C' : '?';
        }
        return out;
    }
};

TEST_F(StatusLine, TextsForEachOriginAndWhatIsTyped) {
    const struct {
        const char* what;
        bool file_there;
        table_source origin;
        bool changed;
        int typing;  // the field whose value is typed into entry 8, or -1 on the table
        const char* refused;
        std::string text;
    } cases[] = {
        {"built-in, no file", false, table_source::built_in, false, -1, "", "内蔵データ 変更無 " + STATUS_KEYS},
        {"built-in beside a file not loaded: l among the keys", true, table_source::built_in, false, -1, "",
         "内蔵データ(rida.ini未読込) 変更無 " + STATUS_KEYS},
        {"built-in beside a file, changed, typing a daimyo name", true, table_source::built_in, true, 8, "",
         "内蔵データ 未保存 9 越後 大名: 11バイト(全角5字)まで Enter:確定 /:取消"},
        {"loaded or saved", true, table_source::data_file, false, -1, "", "rida.ini 変更無 " + STATUS_KEYS},
        {"changed, typing a province name", true, table_source::data_file, true, 0, "",
         "rida.ini 未保存 9 越後 国名: 8バイト(全角4字)まで Enter:確定 /:取消"},
        {"a province name refused", true, table_source::data_file, true, 0, "9バイト",
         "rida.ini 未保存 9 越後 国名 9バイト: 8バイト(全角4字)まで Enter:確定 /:取消"},
        {"typing a number", false, table_source::built_in, false, 2, "",
         "内蔵データ 変更無 9 越後 米: 1から999まで Enter:確定 /:取消"},
        {"a number refused", false, table_source::built_in, false, 2, "1000",
         "内蔵データ 変更無 9 越後 米 1000: 1から999まで Enter:確定 /:取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("rida.ini");
        if (c.file_there) write_bytes("rida.ini", patterned_image());
        look_for_data_file(editor);
        set_default_tables();
        set_table_origin(editor.file, c.origin);
        if (c.changed) province_table[3].gold = 500;
        const typed_cell typing{c.typing, 8, cp932(c.refused)};
        EXPECT_EQ(utf8(status_text(editor, c.typing < 0 ? nullptr : &typing)), c.text);
    }
}

// Where a short name leaves room, the built-in table names the key that loads
// the file, as the keys at the line's end name it, in each language's order.
TEST_F(StatusLine, TheHintNamesTheLoadKeyOfTheKeyTable) {
    const named_data_file named(editor.file, "a");
    write_bytes("a", patterned_image());
    look_for_data_file(editor);
    EXPECT_EQ(utf8(status_text(editor)), "内蔵データ(a未読込 l:読込) 変更無 " + STATUS_KEYS);
    use_message_language(english());
    EXPECT_EQ(utf8(status_text(editor)), "Built-in (l loads a) Unchanged Arrows Space:edit s:save l:load Esc:quit");
    use_message_language(0);
}

// The text says what the disk held when it last looked, not what it holds now.
TEST_F(StatusLine, TheDataFileIsLookedForOnlyWhenAsked) {
    write_bytes("rida.ini", patterned_image());
    look_for_data_file(editor);
    std::filesystem::remove("rida.ini");
    EXPECT_EQ(utf8(status_text(editor)), "内蔵データ(rida.ini未読込) 変更無 " + STATUS_KEYS);
    look_for_data_file(editor);
    EXPECT_EQ(utf8(status_text(editor)), "内蔵データ 変更無 " + STATUS_KEYS);
}

// A key never waits on the disk: the table screen looks for the data file as
// it starts, on Ctrl-L and when no key has come for a while, and the status
// line shows what it found then.
TEST_F(StatusLine, TheScreenLooksForTheDataFileAtStartOnCtrlLAndWhenIdleOnly) {
    const std::string beside = padded("内蔵データ(rida.ini未読込) 変更無 " + STATUS_KEYS);
    const std::string alone = padded("内蔵データ 変更無 " + STATUS_KEYS);
    backend.press(KEY_WORD_RIGHT).press(KEY_WORD_UP).idle().press(KEY_WORD_LEFT).type("\x0c").press(KEY_WORD_DOWN);
    // What another program does to the folder as the screen waits, and the status line at each wait.
    const struct {
        std::string status;
        bool file_after;
    } waits[] = {
        {alone, true},    // as the screen started
        {alone, true},    // after Right
        {beside, false},  // after Up and an idle while
        {beside, false},  // after Left
        {alone, true},    // after Ctrl-L
        {alone, true},    // after Down
    };
    std::size_t wait = 0;
    backend.watch = [&](const screen_model& s) {
        if (wait < std::size(waits)) {
            EXPECT_EQ(status_utf8(s), waits[wait].status) << "wait " << wait;
            if (waits[wait].file_after) {
                write_bytes("rida.ini", patterned_image());
            } else {
                std::filesystem::remove("rida.ini");
            }
        }
        ++wait;
    };
    run();
    backend.watch = nullptr;
    EXPECT_EQ(wait, std::size(waits));
    EXPECT_EQ(backend.idle_waits, 1);
}

// Never wider than the row, the last column left free, and only characters
// that every terminal gives the same columns: ASCII, kana and kanji (a
// shortened name's mark among the ASCII).
TEST_F(StatusLine, EveryTextFitsAndHasNoCharacterOfDisputedWidth) {
    std::memcpy(province_table[15].name,
                "\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f\x88\x9f", NAME_SIZE);
    const std::string longest_name = province_table[15].name;
    for (const bool file_there : {false, true}) {
        std::filesystem::remove("rida.ini");
        if (file_there) write_bytes("rida.ini", patterned_image());
        look_for_data_file(editor);
        for (const table_source origin : {table_source::built_in, table_source::data_file}) {
            for (const bool changed : {false, true}) {
                set_default_tables();
                std::memcpy(province_table[15].name, longest_name.data(), NAME_SIZE);  // no terminator
                set_table_origin(editor.file, origin);
                if (changed) province_table[0].gold = 1;
                for (int f = -1; f < FIELD_COUNT; ++f) {
                    const typed_cell typing{std::max(f, 0), 15, cp932("99バイト")};
                    const std::string text = status_text(editor, f < 0 ? nullptr : &typing);
                    EXPECT_LE(text.size(), static_cast<std::size_t>(SCREEN_COLS - 1)) << utf8(text);
                    EXPECT_NE(text.find(cp932(changed ? "未保存" : "変更無")), std::string::npos) << utf8(text);
                    for (const wchar_t wc : cp932_to_unicode(text)) {
                        const bool plain = (wc >= 0x20 && wc < 0x7F) || (wc >= 0x3041 && wc <= 0x30FE) ||
                                           (wc >= 0x4E00 && wc <= 0x9FFF);
                        EXPECT_TRUE(plain) << "U+" << std::hex << static_cast<int>(wc) << " in " << utf8(text);
                    }
                }
            }
        }
    }
}

// A long path gives way from its start, by whole characters, so that the state
// and the keys stay in sight at 80 columns; its end, the file's own name, stays.
TEST_F(StatusLine, ALongFileNameIsShortenedFromItsStart) {
    std::string path_60 = "C:\\Users\\";
    while (path_60.size() < 52) path_60 += "x";
    path_60 += "\\mod.ini";
    // Characters of one and of two columns, so that a cut by bytes would split one.
    const std::string folder[] = {"日", "本", "語", "の", "フ", "ォ", "ル", "ダ", "/"};
    std::string path_400;
    for (int i = 0; i < 391; ++i) path_400 += folder[i % 9];
    path_400 += "/rida.ini";
    ASSERT_EQ(path_60.size(), 60u);
    ASSERT_EQ(cp932_to_unicode(cp932(path_400)).size(), 400u);
    const typed_cell typing{8, 0, cp932("12バイト")};
    for (const std::string& path : {path_60, path_400}) {
        const named_data_file named(editor.file, path);
        set_default_tables();
        set_table_origin(editor.file, table_source::data_file);
        for (const bool changed : {false, true}) {
            if (changed) province_table[3].gold = 500;
            for (const typed_cell* t : {static_cast<const typed_cell*>(nullptr), &typing}) {
                const std::string text = utf8(status_text(editor, t));
                SCOPED_TRACE(text);
                EXPECT_LE(cp932(text).size(), static_cast<std::size_t>(STATUS_WIDTH));
                ASSERT_TRUE(text.starts_with(SHORTENED_MARK));
                const std::size_t state_at = text.find(changed ? " 未保存 " : " 変更無 ");
                ASSERT_NE(state_at, std::string::npos);
                // The name's end, whole characters, the file's own name in it.
                const std::string tail = text.substr(SHORTENED_MARK.size(), state_at - SHORTENED_MARK.size());
                EXPECT_TRUE(path.ends_with(tail));
                EXPECT_NE(tail.find(path.substr(path.find_last_of("/\\") + 1)), std::string::npos);
                const std::string after = text.substr(state_at + std::string(" 未保存 ").size());
                EXPECT_TRUE(
                    after.starts_with(t == nullptr ? "矢印:選択 Space:入力" : "1 奥羽 大名 12バイト: 11バイト"));
                if (t == nullptr) {
                    EXPECT_TRUE(after.ends_with(STATUS_KEYS));
                }
            }
        }
    }
}

// The reasons a failed save shows after the file's name and the state leave
// the first keys in sight, in characters of one width everywhere.
TEST_F(StatusLine, EveryReasonForAFailedSaveFitsBesideTheKeys) {
    std::vector<file_outcome> failed{{file_result::changed}};
    for (int f = 1; f <= static_cast<int>(file_fault::other); ++f) {
        failed.emplace_back(file_result::cannot_write, static_cast<file_fault>(f));
    }
    for (const file_outcome& outcome : failed) {
        const std::string words = status_words(outcome);
        SCOPED_TRACE(utf8(words));
        EXPECT_LE(std::string("rida.ini ").size() + cp932("未保存").size() + 1 + words.size() + 1 +
                      cp932("矢印:選択 Space:入力 s:保存").size(),
                  static_cast<std::size_t>(STATUS_WIDTH));
        for (const wchar_t wc : cp932_to_unicode(words)) {
            const bool plain = (wc >= 0x20 && wc < 0x7F) || (wc >= 0x3041 && wc <= 0x30FE) ||
                               (wc >= 0x4E00 && wc <= 0x9FFF);
            EXPECT_TRUE(plain) << "U+" << std::hex << static_cast<int>(wc);
        }
    }
}

// An edit marks its value and the status line; typing the old value back, and a
// save, clear both. The file was loaded, so the save asks first.
TEST_F(StatusLine, ChangedValuesStandOutUntilTypedBackOrSaved) {
    ASSERT_TRUE(load_written(tables_image(), editor.file));
    backend.press(KEY_WORD_RIGHT).type(" ").line("500").mark("edited");  // gold of entry 0: 42 → 500
    backend.type(" ").line("42").mark("typed back");
    backend.type(" ").line("7").mark("changed again").type("s1");  // and saved
    run();
    EXPECT_EQ(status_utf8(backend.waits.front()), padded("rida.ini 変更無 " + STATUS_KEYS));

    const screen_model& edited = backend.at("edited");
    EXPECT_EQ(cell_bytes(edited, 2, 1), ">500");
    EXPECT_EQ(attrs(edited, 2, 0, 79), std::string(80, '.').replace(marker(1) + 1, 3, "CCC"));
    EXPECT_EQ(status_utf8(edited), padded("rida.ini 未保存 " + STATUS_KEYS));

    const screen_model& typed_back = backend.at("typed back");
    EXPECT_EQ(cell_bytes(typed_back, 2, 1), "> 42");
    EXPECT_EQ(attrs(typed_back, 2, 0, 79), std::string(80, '.'));
    EXPECT_EQ(status_utf8(typed_back), padded("rida.ini 変更無 " + STATUS_KEYS));

    const screen_model& changed_again = backend.at("changed again");
    EXPECT_EQ(attrs(changed_again, 2, marker(1), marker(1) + 3), "...C");
    const screen_model& saved = backend.waits.back();
    EXPECT_EQ(attrs(saved, 2, 0, 79), std::string(80, '.'));
    EXPECT_EQ(status_utf8(saved), padded("rida.ini 変更無 " + STATUS_KEYS));
    EXPECT_EQ(read_bytes("rida.ini"), tables_image());
    EXPECT_EQ(std::int16_t{province_table[0].gold}, 7);
}

TEST_F(StatusLine, StandsOnTheLastRowOnEveryHeightAndAfterAResize) {
    backend.mark("5 rows").resize(80, 12).mark("12 rows").resize(80, 4).mark("4 rows").resize(80, 25).mark("25 rows");
    run(5);
    const std::string text = padded("内蔵データ 変更無 " + STATUS_KEYS);
    EXPECT_EQ(status_utf8(backend.at("5 rows")), text);
    EXPECT_EQ(backend.at("5 rows").rows, 5);
    EXPECT_EQ(status_utf8(backend.at("12 rows")), text);
    EXPECT_EQ(backend.at("12 rows").rows, 12);
    EXPECT_EQ(row_utf8(backend.at("4 rows"), 3), std::string(80, ' '));  // the notice alone on a screen too small
    EXPECT_EQ(status_utf8(backend.at("25 rows")), text);
    EXPECT_EQ(backend.at("25 rows").rows, 25);
}

// A typed line that runs on into the last row takes it whole, also when it
// comes back refused; the status line comes back once the entry ends.
TEST_F(StatusLine, YieldsToALongTypedLineAndComesBack) {
    for (int i = 0; i < 8; ++i) backend.press(KEY_WORD_RIGHT);
    // Too long a name, asked again, emptied, then too long by a byte, and cancelled.
    backend.type(" ").type(std::string(65, 'a')).mark("65 bytes typed").line("").mark("asked again");
    backend.press(KEY_WORD_ESC).line(std::string(12, 'b')).mark("12 bytes refused").press(KEY_WORD_ESC).line("/");
    run();
    const screen_model& typing = backend.at("65 bytes typed");
    EXPECT_EQ(row_bytes(typing, 24), "aaaaa" + std::string(75, ' '));
    EXPECT_EQ(row_bytes(backend.at("asked again"), 24), "aaaaa" + std::string(75, ' '));
    const std::string refused = "内蔵データ 変更無 1 奥羽 大名 12バイト: 11バイト(全角5字)まで Enter:確定 /:取消";
    EXPECT_EQ(status_utf8(backend.at("12 bytes refused")), padded(refused));
    EXPECT_EQ(status_utf8(backend.waits.back()), padded("内蔵データ 変更無 " + STATUS_KEYS));
}

// Esc with unsaved changes asks; 1 leaves without saving, 2 or Esc stays.
TEST_F(StatusLine, EscAsksBeforeUnsavedChangesAreDropped) {
    const struct {
        const char* answer;  // after keys the question ignores
        bool leaves;
    } cases[] = {{"1", true}, {"2", false}, {"\x1b", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        restart();
        backend.type(" ").line("AB").type("\x1b").mark("asked").type("x\ry").type(c.answer).mark("answered");
        backend.press(KEY_WORD_RIGHT).mark("Right");
        run();
        const screen_model& asked = backend.at("asked");
        EXPECT_EQ(row_utf8(asked, 23, 0, 41), LEAVE_QUESTION);
        EXPECT_EQ(backend.pending(), c.leaves ? 1u : 0u);  // Right is read only by a table still there
        if (!c.leaves) {
            const screen_model& stayed = backend.at("answered");
            EXPECT_EQ(row_bytes(stayed, 23), std::string(80, ' '));
            EXPECT_EQ(row_bytes(backend.at("Right"), 2, marker(1), marker(1)), ">");  // the table takes keys again
        }
        EXPECT_EQ(std::string(province_table[0].name), "AB");
        EXPECT_EQ(names_in("."), std::set<std::string>{});  // nothing saved
    }
}

// A save that fails keeps the changes unsaved: the status line says so (and
// why: the folder is missing), the values stay marked, and Esc still asks
// before they are dropped.
TEST_F(StatusLine, AFailedSaveLeavesTheChangesUnsaved) {
    editor.file.name = "no-such-folder/rida.ini";
    backend.press(KEY_WORD_RIGHT).type(" ").line("500").type("s").mark("save failed");
    backend.type("\x1b").mark("asked").type("2").mark("stayed");
    run();
    const screen_model& failed = backend.at("save failed");
    const std::string unsaved = padded("内蔵データ 未保存 保存失敗:ファイルなし 矢印:選択 Space:入力 s:保存 l:読込");
    EXPECT_EQ(status_utf8(failed), unsaved);
    EXPECT_EQ(attrs(failed, 2, marker(1) + 1, marker(1) + 3), "CCC");
    EXPECT_EQ(row_utf8(backend.at("asked"), 23, 0, 41), LEAVE_QUESTION);
    EXPECT_EQ(status_utf8(backend.at("stayed")), unsaved);
    EXPECT_EQ(names_in("."), std::set<std::string>{});
    EXPECT_EQ(std::int16_t{province_table[0].gold}, 500);
}

TEST_F(StatusLine, EscWithoutUnsavedChangesLeavesAtOnce) {
    backend.type(" ").line("AB").type(" ").line("奥羽").type("\x1b").type("x");
    run();
    EXPECT_EQ(backend.pending(), 1u);
    EXPECT_FALSE(tables_changed(editor.file));
}

}  // namespace
