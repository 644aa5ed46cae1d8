#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_word.h"
#include "console/scripted_backend.h"
#include "data/entry_rules.h"
#include "data/fields.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/cell_entry.h"
#include "editor/table_screen.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace {

const std::string blank_row(SCREEN_COLS, ' ');

// The scripted keys move to a field, Space starts the entry.
class CellEntry : public table_screen_test {
protected:
    // Selects field f of entry r and presses Space; the lines follow.
    scripted_backend& edit(int f, int r) {
        for (int i = 0; i < f; ++i) backend.press(KEY_WORD_RIGHT);
        for (int i = 0; i < r; ++i) backend.press(KEY_WORD_DOWN);
        return backend.type(" ");
    }

    // The first screen shown after an entry ended and the key loop waits again.
    const screen_model& after_entry() {
        bool prompted = false;
        for (const screen_model& s : backend.waits) {
            prompted = prompted || s.cursor_visible;
            if (prompted && !s.cursor_visible) return s;
        }
        ADD_FAILURE() << "the entry never ended";
        return backend.waits.back();
    }
};

// Typed numbers: what cell entry reads from the line, and whether cell entry stores it.
// clang-format off
const struct {
    const char* line;
    long value;
    bool accepted;
} number_cases[] = {
    {"", 0, false},         {"0", 0, false},        {"-5", -5, false},   {"1000", 1000, false},
    {"abc", 0, false},      {" /", 0, false},       {"- 5", 0, false},   {"65537", 65537, false},
    {"12abc", 12, true},    {"  42", 42, true},     {"+7", 7, true},     {"007", 7, true},
    {"\t 9 9", 9, true},    {"+-5", 0, false},    {"--5", 0, false},    {"999", 999, true},     {"1", 1, true},
    {"123456789012345678901234567890", 1000000, false},
    {"-99999999999999999999", -1000000, false},
};
// clang-format on

TEST(EntryNumber, ReadsSignAndLeadingDigits) {
    for (const auto& c : number_cases)
        EXPECT_EQ(read_number(c.line, number_text::typed), c.value) << '"' << c.line << '"';
}

// What an input method types in full-width mode, with the ASCII reading of the rest.
const struct {
    const char* line;
    long value;
} full_width_cases[] = {
    {"１２０", 120}, {"＋７", 7}, {"－５", -5}, {"  ９9", 99}, {"１２a３", 12}, {"１　２", 1}, {"０", 0},
};

TEST(EntryNumber, FullWidthDigitsAndSignsReadAsTheirAsciiForms) {
    for (const auto& c : full_width_cases) EXPECT_EQ(read_number(cp932(c.line), number_text::typed), c.value) << c.line;
}

TEST_F(CellEntry, FullWidthNumbersAreStoredOrAskedAgainAsTheirAsciiForms) {
    for (const auto& c : full_width_cases) {
        restart();
        edit(2, 1).line(c.line).type("\x15").line("5");
        run();
        const bool accepted = c.value >= 1 && c.value <= 999;
        EXPECT_EQ(std::int16_t{province_table[1].rice}, accepted ? c.value : 5) << c.line;
    }
}

// A refused number asks again, and the 5 typed then in place of it is stored;
// an accepted one ends the entry, and the rest falls to the key loop.
TEST_F(CellEntry, NumbersInRangeAreStoredOthersAskedAgain) {
    for (const auto& c : number_cases) {
        restart();
        edit(11, 4).line(c.line).type("\x15").line("5");
        run();
        EXPECT_EQ(std::int16_t{daimyo_table[4].charisma}, c.accepted ? c.value : 5) << '"' << c.line << '"';
        // A refused line rings, as does a tab, which is no text.
        const int tabs = static_cast<int>(std::count(c.line, c.line + std::strlen(c.line), '\t'));
        EXPECT_EQ(backend.bells, (c.accepted ? 0 : 1) + tabs) << '"' << c.line << '"';
    }
}

TEST_F(CellEntry, NameLimitsCountCodePage932Bytes) {
    edit(0, 2).line("").line("五六七八九").type("\x15").line("五六七八");
    edit(8, 0).line("山田 太郎一二").type("\x15").line("山田 太郎一");
    run();
    EXPECT_EQ(std::string(province_table[2].name), cp932("五六七八"));
    EXPECT_EQ(std::string(daimyo_table[2].name), cp932("山田 太郎一"));
}

TEST_F(CellEntry, BlanksAroundANameArePartOfIt) {
    edit(0, 0).line("/ ");
    edit(0, 0).line(" /");
    edit(0, 1).line("  ab  ");
    run();
    EXPECT_EQ(std::string(province_table[0].name), " /");
    EXPECT_EQ(std::string(province_table[1].name), "  ab  ");
}

TEST_F(CellEntry, PromptWaitsAtColumn20WithTheCursorShown) {
    edit(0, 0).mark("asked").type("ab");
    run();
    const screen_model& prompt = backend.at("asked");
    EXPECT_EQ(row_utf8(prompt, 23), "名称 (cancel='/') ->" + std::string(60, ' '));
    EXPECT_TRUE(prompt.cursor_visible);
    EXPECT_EQ(prompt.caret_col, 20);
    EXPECT_EQ(prompt.caret_row, 23);
    EXPECT_EQ(row_bytes(backend.waits.back(), 23, 0, 21), cp932("名称 (cancel='/') ->ab"));
}

TEST_F(CellEntry, CancelLeavesTableAndRowAsTheyWere) {
    unsigned char before[sizeof province_table];
    std::memcpy(before, province_table, sizeof before);
    edit(3, 5).line("12345").press(KEY_WORD_ESC).line("/");
    run();
    EXPECT_EQ(std::memcmp(before, province_table, sizeof before), 0);
    const screen_model& s = after_entry();
    EXPECT_EQ(row_bytes(s, 23, 0, 29), std::string(30, ' '));
    EXPECT_EQ(row_bytes(s, 7), row_bytes(backend.waits.front(), 7)
                                   .replace(field_table[0].marker_col, 1, " ")
                                   .replace(field_table[3].marker_col, 1, ">"));
}

TEST_F(CellEntry, StoredValueRedrawsOnlyItsRow) {
    edit(0, 7).line("AB");
    run();
    const screen_model& s = after_entry();
    EXPECT_EQ(row_through(s, 9, 0), "      8|>      AB");
    EXPECT_EQ(row_bytes(s, 23), blank_row);
    // The old tail stays: the second byte of 斐, then 信濃 and the old terminator.
    EXPECT_EQ(std::string(province_table[7].name + 3, 6), cp932("斐信濃").substr(1) + '\0');
    for (int r = 3; r < 18; ++r) {
        if (r != 9) {
            EXPECT_EQ(row_bytes(s, r), row_bytes(backend.waits.front(), r)) << r;
        }
    }
}

TEST_F(CellEntry, EndedPromptLeavesNothingOfItsLineOnEitherRow) {
    const struct {
        int field;
        std::string refused;  // typed first, and back in the line when asked again
        const char* then;     // Enter follows; empty: Esc empties the line, Esc again cancels
        std::string after;
    } cases[] = {
        // 99 digits taken, refused, then cancelled
        {1, std::string(99, '7'), "", "変更無"},
        // 13 bytes, refused: 後 stood on columns 31-32
        {8, "A甲斐信濃越後", "", "変更無"},
        // 漢 ends the prompt row, 字 begins the next
        {8, std::string(58, 'a') + "漢字", "", "変更無"},
        // 99 bytes, the 1000 of the end mended to 42 and stored
        {2, std::string(95, '0') + "1000", "\b\b\b\b42", "未保存"},
    };
    for (const auto& c : cases) {
        restart();
        edit(c.field, 0).line(c.refused).mark("asked again");
        if (*c.then != '\0') {
            backend.line(c.then);
        } else {
            backend.press(KEY_WORD_ESC).press(KEY_WORD_ESC);
        }
        run();
        const screen_model& again = backend.at("asked again");
        const std::string refused = cp932(c.refused);
        const std::string line = row_bytes(again, 23, 20) + (refused.size() > 60 ? row_bytes(again, 24) : "");
        EXPECT_EQ(line.substr(0, refused.size()), refused) << c.refused;
        EXPECT_EQ(line.find_first_not_of(' ', refused.size()), std::string::npos) << c.refused;
        const screen_model& after = after_entry();
        EXPECT_EQ(row_bytes(after, 23), blank_row) << c.refused;
        EXPECT_EQ(row_bytes(after, 24), status_row("内蔵データ " + c.after + " " + STATUS_KEYS)) << c.refused;
    }
    EXPECT_EQ(std::int16_t{province_table[0].rice}, 42);
}

// While a value is typed the status line names its cell and the row shows it
// marked; a refused value comes back with the reason, and the bell.
TEST_F(CellEntry, TheCellBeingTypedIsShownAndARefusedValueComesBackForMending) {
    const struct {
        int field, entry;
        const char* typed;   // refused
        const char* mended;  // keys then, Enter follows
        std::string typing, refused;
        std::string stored;
    } cases[] = {
        {2, 2, "1000", "\b", "内蔵データ 変更無 3 羽前 米: 1から999まで Enter:確定 /:取消",
         "内蔵データ 変更無 3 羽前 米 1000: 1から999まで Enter:確定 /:取消", "100"},
        {0, 8, "越後越後X", "\b", "内蔵データ 変更無 9 越後 国名: 8バイト(全角4字)まで Enter:確定 /:取消",
         "内蔵データ 変更無 9 越後 国名 9バイト: 8バイト(全角4字)まで Enter:確定 /:取消", "越後越後"},
        {8, 8, "", "上杉", "内蔵データ 変更無 9 越後 大名: 11バイト(全角5字)まで Enter:確定 /:取消",
         "内蔵データ 変更無 9 越後 大名 空: 11バイト(全角5字)まで Enter:確定 /:取消", "上杉"},
        {5, 0, "123456789012345678901234567890",
         "\x15"
         "5",
         "内蔵データ 変更無 1 奥羽 忠誠: 1から999まで Enter:確定 /:取消",
         "内蔵データ 変更無 1 奥羽 忠誠 範囲外: 1から999まで Enter:確定 /:取消", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        restart();
        edit(c.field, c.entry).mark("typing").line(c.typed).mark("refused").line(c.mended).mark("stored");
        run();
        const int row = c.entry + 2;
        const screen_model& typing = backend.at("typing");
        EXPECT_EQ(row_utf8(typing, 24), utf8(status_row(c.typing)));
        // The cell's columns, and no others, marked.
        const int first = marker(c.field), last = first + field_table[c.field].width - 1;
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const bool in_cell = col >= first && col <= last;
            EXPECT_EQ(typing.row(row)[col].attr, in_cell ? TYPED_ATTR : BLANK_ATTR) << col;
        }
        const screen_model& refused = backend.at("refused");
        EXPECT_EQ(row_utf8(refused, 24), utf8(status_row(c.refused)));
        EXPECT_EQ(row_bytes(refused, 23, 0, 19 + std::strlen(cp932(c.typed).c_str())),
                  cp932(std::string(field_table[c.field].kind == field_kind::name ? "名称" : "数値") +
                        " (cancel='/') ->" + c.typed));
        EXPECT_EQ(refused.caret_col, 20 + static_cast<int>(cp932(c.typed).size()));
        EXPECT_TRUE(refused.cursor_visible);
        EXPECT_EQ(refused.row(row)[first].attr, TYPED_ATTR);
        EXPECT_EQ(backend.bells, 1);
        const std::string stored = field_table[c.field].kind == field_kind::name
                                       ? utf8(std::string(stored_name(c.field, c.entry)))
                                       : std::to_string(stored_number(c.field, c.entry));
        EXPECT_EQ(stored, c.stored);
        const screen_model& after = backend.at("stored");
        for (int col = first; col <= last; ++col) EXPECT_NE(after.row(row)[col].attr, TYPED_ATTR) << col;
    }
}

// Names that fill their fields move the rest of their row past the screen's
// edge, where its text runs on into the next row: marking a cell there, and
// unmarking it, leaves every other row as it was.
TEST_F(CellEntry, MarkingACellOfARowLongerThanTheScreenTouchesNoOtherRow) {
    const std::string full = cp932("甲斐信濃越後加賀能登");
    std::memcpy(province_table[0].name, full.data(), NAME_SIZE);
    std::memcpy(daimyo_table[0].name, full.data(), NAME_SIZE);
    edit(11, 0).mark("typing").press(KEY_WORD_ESC).mark("cancelled");
    run();
    for (const char* wait : {"typing", "cancelled"}) {
        const screen_model& s = backend.at(wait);
        for (int r = 3; r < 23; ++r) {
            EXPECT_TRUE(std::equal(s.row(r), s.row(r) + SCREEN_COLS, backend.waits.front().row(r))) << wait << r;
        }
    }
}

// Esc empties a line that holds text, and on an empty line cancels as "/" does.
TEST_F(CellEntry, EscEmptiesTheLineThenCancels) {
    edit(0, 0).type("AB").press(KEY_WORD_ESC).mark("emptied").press(KEY_WORD_ESC).mark("cancelled");
    backend.press(KEY_WORD_RIGHT).mark("Right");
    run();
    const screen_model& emptied = backend.at("emptied");
    EXPECT_EQ(row_utf8(emptied, 23), "名称 (cancel='/') ->" + std::string(60, ' '));
    EXPECT_EQ(emptied.caret_col, 20);
    EXPECT_TRUE(emptied.cursor_visible);
    const screen_model& cancelled = backend.at("cancelled");
    EXPECT_FALSE(cancelled.cursor_visible);
    EXPECT_EQ(row_bytes(cancelled, 23), blank_row);
    EXPECT_EQ(row_bytes(cancelled, 2), row_bytes(backend.waits.front(), 2));  // the cell unmarked, the marker back
    EXPECT_EQ(row_bytes(backend.at("Right"), 2, marker(1), marker(1)), ">");  // the table's keys, and no question
    EXPECT_EQ(std::string(province_table[0].name), cp932("奥羽"));
    EXPECT_EQ(backend.bells, 0);
}

TEST_F(CellEntry, LineEditing) {
    edit(8, 3)
        .type("北条")
        .press(KEY_WORD_BACKSPACE)
        .mark("条 taken back")
        .type("X")
        .push(input_event::character(0x7F));
    backend.type("早雲\x15").type("北条 早雲").line("");
    run();
    EXPECT_EQ(std::string(daimyo_table[3].name), cp932("北条 早雲"));
    const screen_model& typed = backend.at("条 taken back");
    EXPECT_EQ(row_bytes(typed, 23, 20, 23), cp932("北") + "  ");
    EXPECT_EQ(typed.caret_col, 22);
}

TEST_F(CellEntry, RefusedCharactersRingTheBell) {
    // é and the emoji have no code page 932 form; control characters are not text.
    edit(0, 0).type(
        "aé😀\x01"
        "b");
    backend.line("");
    run();
    EXPECT_EQ(std::string(province_table[0].name), "ab");
    EXPECT_EQ(backend.bells, 3);
}

TEST_F(CellEntry, LookAlikesAreTakenAsTheCharacterTheyStandFor) {
    edit(0, 0).line("\u301c\u2212");  // wave dash and minus sign as input methods send them
    run();
    EXPECT_EQ(std::string(province_table[0].name), "\x81\x60\x81\x7c");
}

TEST_F(CellEntry, LineStopsAt99Bytes) {
    edit(0, 0).type(std::string(98, '1')).type("漢").type("2").type("漢").mark("99 bytes typed, two refused");
    backend.press(KEY_WORD_BACKSPACE).line("");
    backend.press(KEY_WORD_ESC).line("/");
    run();
    EXPECT_EQ(backend.bells, 3);  // the two characters, then the line: 99 bytes are no province name
    const screen_model& s = backend.at("99 bytes typed, two refused");
    EXPECT_EQ(row_bytes(s, 23, 20, 79) + row_bytes(s, 24, 0, 38), std::string(98, '1') + "2");
}

// A step of typing: text, or a key.
struct step {
    const char* text = nullptr;
    std::uint16_t key = 0;
};
step keystroke(std::uint16_t word) { return {nullptr, word}; }

TEST_F(CellEntry, TheLineIsEditedAtItsCursor) {
    const std::string digits97(97, '0');
    const struct {
        const char* what;
        int field, entry;
        std::vector<step> steps;  // Enter follows
        std::string shown;        // the line on screen before Enter, UTF-8
        int cursor;               // the byte column of the cursor then
        std::string stored;       // the field afterwards, UTF-8: the name, or the number's digits
        int bells;
    } cases[] = {
        {"recall, then edit in the middle",
         8,
         3,
         {keystroke(KEY_WORD_UP),
          keystroke(KEY_WORD_LEFT),
          keystroke(KEY_WORD_LEFT),
          keystroke(KEY_WORD_BACKSPACE),
          {"X"}},
         "北条X氏康",
         25,
         "北条X氏康",
         0},
        {"F3 recalls a number; a second press changes nothing",
         4,
         7,
         {keystroke(KEY_WORD_F3), keystroke(KEY_WORD_F3), keystroke(KEY_WORD_HOME), {"1"}},
         "186",
         21,
         "186",
         0},
        {"Left and Right step over a double-width character",
         0,
         0,
         {{"a漢b"}, keystroke(KEY_WORD_LEFT), keystroke(KEY_WORD_LEFT), keystroke(KEY_WORD_RIGHT), {"c"}},
         "a漢cb",
         24,
         "a漢cb",
         0},
        {"Left and Right stop at the ends",
         0,
         0,
         {{"ab"}, keystroke(KEY_WORD_RIGHT), keystroke(KEY_WORD_HOME), keystroke(KEY_WORD_LEFT), {"c"}},
         "cab",
         21,
         "cab",
         0},
        {"Delete at the end does nothing, at the start takes the first",
         0,
         0,
         {{"漢ab"}, keystroke(KEY_WORD_DELETE), keystroke(KEY_WORD_HOME), keystroke(KEY_WORD_DELETE)},
         "ab",
         20,
         "ab",
         0},
        {"Backspace at the start does nothing",
         0,
         0,
         {{"ab"}, keystroke(KEY_WORD_HOME), keystroke(KEY_WORD_BACKSPACE), keystroke(KEY_WORD_END), {"c"}},
         "abc",
         23,
         "abc",
         0},
        {"Ctrl-U takes the whole line, the cursor anywhere",
         1,
         2,
         {keystroke(KEY_WORD_UP), keystroke(KEY_WORD_LEFT), {"\x15"}, {"7"}},
         "7",
         21,
         "7",
         0},
        {"up to 99 bytes at the cursor, refused beyond",
         2,
         0,
         {{digits97.c_str()}, {"2"}, keystroke(KEY_WORD_HOME), {"漢"}, {" "}, {"x"}},
         " " + digits97 + "2",
         21,
         "2",
         2},
    };
    for (const auto& c : cases) {
        restart();
        edit(c.field, c.entry);
        for (const step& s : c.steps) {
            if (s.text != nullptr) backend.type(s.text);
            else backend.press(s.key);
        }
        backend.mark("before Enter").line("");
        run();
        const screen_model& typed = backend.at("before Enter");
        // The row below holds the status line, or the rest of a line that ran on into it.
        const bool ran_on = typed.row(23)[SCREEN_COLS - 1].ch != ' ';
        const std::string line = row_utf8(typed, 23, 20) + (ran_on ? row_utf8(typed, 24) : "");
        EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), c.shown) << c.what;
        EXPECT_EQ(typed.caret_row * SCREEN_COLS + typed.caret_col, 23 * SCREEN_COLS + c.cursor) << c.what;
        EXPECT_TRUE(typed.cursor_visible) << c.what;
        const std::string stored = field_table[c.field].kind == field_kind::name
                                       ? utf8(std::string(stored_name(c.field, c.entry)))
                                       : std::to_string(stored_number(c.field, c.entry));
        EXPECT_EQ(stored, c.stored) << c.what;
        EXPECT_EQ(backend.bells, c.bells) << c.what;
        EXPECT_EQ(row_bytes(after_entry(), 23), blank_row) << c.what << ": the line blanked whole";
    }
}

TEST_F(CellEntry, ARecalledNameShowsItsControlBytesAsQuestionMarks) {
    std::memcpy(province_table[0].name, "a\nb", 4);
    edit(0, 0).press(KEY_WORD_UP).mark("recalled").line("/");
    run();
    EXPECT_EQ(row_bytes(backend.at("recalled"), 23, 0, 22), cp932("名称 (cancel='/') ->") + "a?b");
    EXPECT_EQ(backend.at("recalled").caret_col, 23);
}

class Undo : public CellEntry {
protected:
    // Stores a line into field f of entry r, selected from the first cell.
    void store(int f, int r, const char* line) {
        backend.press(KEY_WORD_CTRL_HOME);
        edit(f, r).line(line);
    }
    // Presses a key and names the screen after it, which shows what it did.
    std::string press(const char* key, const std::string& name) {
        backend.type(key).mark(name);
        return name;
    }
    // Whether that screen shows the marker on field f of entry r, and only there.
    void expect_selected(const std::string& wait, int f, int r, int rows = 25) {
        const screen_model& s = backend.at(wait);
        const int top = std::stoi(row_bytes(s, 2, 0, 6)) - 1;
        for (int row = 2; row < rows - 2; ++row) {
            for (int g = 0; g < FIELD_COUNT; ++g) {
                const bool marked = row_bytes(s, row, field_table[g].marker_col, field_table[g].marker_col) == ">";
                EXPECT_EQ(marked, g == f && row == r - top + 2) << "field " << g << " row " << row << ", wait " << wait;
            }
        }
    }
    // A table row as the first screen showed it, without the marker.
    std::string start_row(int entry) {
        std::string row = row_bytes(backend.waits.front(), entry + 2);
        std::replace(row.begin(), row.end(), '>', ' ');
        return row;
    }
};

TEST_F(Undo, UTakesEveryStoredValueBackToTheStartTable) {
    const std::string start = tables_image();
    store(0, 7, "AB");  // over 甲斐信濃: its tail stays behind the terminator
    store(2, 7, "5");
    store(0, 7, "甲斐越前");  // longer than what it replaced, over that tail
    store(10, 2, "999");
    const work_dir dir{"zerariri-undo"};
    backend.type("s");  // a save forgets nothing that can be taken back
    const std::string undone[] = {press("u", "undo 1"), press("u", "undo 2"), press("u", "undo 3"),
                                  press("u", "undo 4")};
    const std::string nothing_left = press("u", "nothing left to undo");
    run();
    EXPECT_EQ(tables_image(), start);
    EXPECT_NE(read_bytes("rida.ini"), start) << "undo never touches the file";
    expect_selected(undone[0], 10, 2);
    expect_selected(undone[1], 0, 7);
    expect_selected(undone[2], 2, 7);
    expect_selected(undone[3], 0, 7);
    EXPECT_EQ(row_bytes(backend.at(nothing_left), 9), row_bytes(backend.at(undone[3]), 9));
    EXPECT_EQ(row_through(backend.at(undone[1]), 9, 0), "      8|>      AB");
    for (int entry = 0; entry < ENTRY_COUNT; ++entry) {
        std::string row = row_bytes(backend.waits.back(), entry + 2);
        std::replace(row.begin(), row.end(), '>', ' ');
        EXPECT_EQ(row, start_row(entry)) << entry;
    }
}

TEST_F(Undo, CtrlRStoresAgainUntilANewValueIsStoredAndUndoScrollsToTheCell) {
    store(0, 14, "AB");  // the view scrolls down to entry 14
    store(1, 0, "77");   // and back up
    const std::string undone = press("u", "undone");
    const std::string undone_scrolled = press("u", "undone, scrolled");
    backend.press(KEY_WORD_CTRL_HOME);
    const std::string redone_scrolled = press("\x12", "redone, scrolled");
    const std::string redone = press("\x12", "redone");
    const std::string nothing_to_redo = press("\x12", "nothing left to redo");
    backend.type("uu");
    store(2, 3, "1");  // what was undone can no longer be redone
    const std::string cleared = press("\x12", "redo after a new value");
    run(15);
    expect_selected(undone, 1, 0, 15);
    expect_selected(undone_scrolled, 0, 14, 15);
    EXPECT_EQ(row_through(backend.at(undone_scrolled), 12, 0), "     15|>" + cp932("    越前"));
    expect_selected(redone_scrolled, 0, 14, 15);
    EXPECT_EQ(row_through(backend.at(redone_scrolled), 12, 0), "     15|>      AB");
    expect_selected(redone, 1, 0, 15);
    EXPECT_EQ(cell_bytes(backend.at(redone), 2, 1), "> 77");
    EXPECT_EQ(cell_bytes(backend.at(nothing_to_redo), 2, 1), "> 77");
    expect_selected(cleared, 2, 3, 15);
    EXPECT_EQ(cp932("越前"), province_table[14].name);
    EXPECT_EQ(std::int16_t{province_table[0].gold}, 42);
    EXPECT_EQ(std::int16_t{province_table[3].rice}, 1);
}

// A store that leaves every byte as it was is no step for u: the first u
// takes back the change before it. And it forgets nothing that Ctrl-R could
// store again, where a store that changes something forgets it all.
TEST_F(Undo, AStoreThatChangesNothingIsNoStep) {
    const struct {
        const char* what;
        int field;
        const char* line;
    } same[] = {{"a number as it was", 2, "52"}, {"written otherwise", 2, "052"}, {"a name as it was", 0, "奥羽"}};
    for (const auto& c : same) {
        SCOPED_TRACE(c.what);
        restart();
        store(1, 0, "500");
        store(c.field, 0, c.line);
        backend.type("u");
        store(c.field, 0, c.line);  // after u: still nothing taken back is lost
        const std::string redone = press("\x12", "redone");
        const std::string undone = press("u", "undone again");
        run();
        EXPECT_EQ(cell_bytes(backend.at(redone), 2, 1), ">500");
        EXPECT_EQ(cell_bytes(backend.at(undone), 2, 1), "> 42");
        EXPECT_EQ(tables_image(), (set_default_tables(), tables_image()));
    }
}

TEST_F(Undo, ANewStoreAfterUForgetsWhatWasTakenBack) {
    store(1, 0, "500");
    store(2, 0, "7");
    backend.type("uu");
    store(3, 0, "9");
    const std::string after_store = press("\x12", "nothing to store again");
    const std::string undone = press("u", "undone");
    const std::string nothing_left = press("u", "nothing left");
    run();
    EXPECT_EQ(cell_bytes(backend.at(after_store), 2, 1), "  42");
    EXPECT_EQ(cell_bytes(backend.at(after_store), 2, 2), "  52");
    EXPECT_EQ(cell_bytes(backend.at(undone), 2, 3), "> 36");
    expect_selected(nothing_left, 3, 0);
    EXPECT_EQ(std::int16_t{province_table[0].gold}, 42);
    EXPECT_EQ(std::int16_t{province_table[0].rice}, 52);
    EXPECT_EQ(std::int16_t{province_table[0].town}, 36);
}

TEST_F(CellEntry, EndOfInputCancelsAndEndsTheProgram) {
    edit(1, 0).type("12");
    run();
    EXPECT_EQ(std::int16_t{province_table[0].gold}, 42);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_bytes(console_screen(), r), blank_row);
    EXPECT_TRUE(console_screen().cursor_visible);
}

}  // namespace
