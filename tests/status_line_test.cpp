// The status line, the changed values' attribute, and Esc before unsaved changes.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "console/console.h"
#include "console/cp932.h"
#include "console/key_word.h"
#include "data/data_file.h"
#include "data/fields.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "data/write_problem_words.h"
#include "data_file_helpers.h"
#include "editor/status_line.h"
#include "editor/view_state.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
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
        int typing;  // the field whose value is typed, or -1 on the table
        std::string text;
    } cases[] = {
        {"built-in, no file", false, table_source::built_in, false, -1, "内蔵データ 変更無 " + STATUS_KEYS},
        {"built-in beside a file not loaded", true, table_source::built_in, false, -1,
         "内蔵データ(rida.ini未読込 /lで読込) 変更無 " + STATUS_KEYS},
        {"built-in beside a file, changed, typing a daimyo name", true, table_source::built_in, true, 8,
         "内蔵データ(rida.ini未読込) 未保存 11バイト(全角5字)まで Enter:確定 /:取消"},
        {"loaded or saved", true, table_source::data_file, false, -1, "rida.ini 変更無 " + STATUS_KEYS},
        {"changed, typing a province name", true, table_source::data_file, true, 0,
         "rida.ini 未保存 8バイト(全角4字)まで Enter:確定 /:取消"},
        {"typing a number", false, table_source::built_in, false, 5,
         "内蔵データ 変更無 1から999まで Enter:確定 /:取消"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("rida.ini");
        if (c.file_there) write_bytes("rida.ini", patterned_image());
        set_default_tables();
        set_table_origin(c.origin);
        if (c.changed) province_table[3].gold = 500;
        EXPECT_EQ(utf8(status_text(c.typing < 0 ? nullptr : &field_table[c.typing])), c.text);
    }
}

// Never wider than the row, the last column left free, and only characters
// that every terminal gives the same width: ASCII, kana and kanji.
TEST_F(StatusLine, EveryTextFitsAndHasNoCharacterOfDisputedWidth) {
    for (const bool file_there : {false, true}) {
        std::filesystem::remove("rida.ini");
        if (file_there) write_bytes("rida.ini", patterned_image());
        for (const table_source origin : {table_source::built_in, table_source::data_file}) {
            for (const bool changed : {false, true}) {
                set_default_tables();
                set_table_origin(origin);
                if (changed) province_table[0].gold = 1;
                for (int f = -1; f < FIELD_COUNT; ++f) {
                    const std::string text = status_text(f < 0 ? nullptr : &field_table[f]);
                    EXPECT_LE(text.size(), static_cast<std::size_t>(SCREEN_COLS - 1)) << utf8(text);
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

// The reasons a failed save shows after the file's name and the state leave
// the first keys in sight, in characters of one width everywhere.
TEST_F(StatusLine, EveryReasonForAFailedSaveFitsBesideTheKeys) {
    for (const write_problem p :
         {write_problem::no_permission, write_problem::read_only, write_problem::disk_full, write_problem::too_large,
          write_problem::not_a_file, write_problem::io_error, write_problem::changed}) {
        const std::string words = cp932(std::string("保存失敗:") + words_for(p).screen);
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
    write_bytes("rida.ini", tables_image());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(load_data());
    testing::internal::GetCapturedStdout();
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

// A typed line that runs on into the last row takes it whole; the status line
// comes back once the entry ends.
TEST_F(StatusLine, YieldsToALongTypedLineAndComesBack) {
    for (int i = 0; i < 8; ++i) backend.press(KEY_WORD_RIGHT);
    // Too long a name, asked again, cancelled.
    backend.type(" ").type(std::string(65, 'a')).mark("65 bytes typed").line("").mark("asked again").line("/");
    run();
    const screen_model& typing = backend.at("65 bytes typed");
    EXPECT_EQ(row_bytes(typing, 24), "aaaaa" + std::string(75, ' '));
    const std::string rule = "内蔵データ 変更無 11バイト(全角5字)まで Enter:確定 /:取消";
    EXPECT_EQ(status_utf8(backend.at("asked again")), padded(rule));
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

TEST_F(StatusLine, EscWithoutUnsavedChangesLeavesAtOnce) {
    backend.type(" ").line("AB").type(" ").line("奥羽").type("\x1b").type("x");
    run();
    EXPECT_EQ(backend.pending(), 1u);
    EXPECT_FALSE(tables_changed());
}

}  // namespace
