#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/key_word.h"
#include "console/scripted_backend.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace {

class Resize : public table_screen_test {
protected:
    // The entry number shown on a screen row, or 0 for a row without one.
    static int entry_on(const screen_model& s, int row) { return std::atoi(row_bytes(s, row, 0, 6).c_str()); }
};

TEST_F(Resize, KeepsTheSelectionOnScreenAndFillsTheRows) {
    for (int i = 0; i < 14; ++i) backend.press(KEY_WORD_DOWN);
    backend.resize(80, 12).mark("small").resize(80, 25).mark("large").resize(80, 15).mark("medium");
    backend.press(KEY_WORD_UP).mark("up");
    run();

    const screen_model& small = backend.at("small");
    EXPECT_EQ(small.rows, 12);
    EXPECT_EQ(editor.view.rows_below_top, 10);  // of the last screen, 15 rows
    for (int row = 2; row <= 9; ++row) EXPECT_EQ(entry_on(small, row), row + 6) << "row " << row;
    EXPECT_EQ(row_bytes(small, 9, 0, marker(0)), "     15|>");
    EXPECT_EQ(row_bytes(small, 10), std::string(80, ' '));
    EXPECT_EQ(row_bytes(small, 0, 10, 12), "<<<");

    const screen_model& large = backend.at("large");
    for (int row = 2; row <= 17; ++row) EXPECT_EQ(entry_on(large, row), row - 1) << "row " << row;
    EXPECT_EQ(row_bytes(large, 16, 0, marker(0)), "     15|>");

    const screen_model& medium = backend.at("medium");  // the view moves no further than it must
    for (int row = 2; row <= 12; ++row) EXPECT_EQ(entry_on(medium, row), row + 3) << "row " << row;
    EXPECT_EQ(row_bytes(medium, 12, 0, marker(0)), "     15|>");

    const screen_model& up = backend.at("up");
    EXPECT_EQ(row_bytes(up, 11, 0, marker(0)), "     14|>");
}

// The resize hook holds the screen's state: once the screen has left, a resize
// that whatever reads the keys next meets draws no table over it.
TEST_F(Resize, ALeftScreenDrawsNothingOnTheNextResize) {
    backend.press(KEY_WORD_ESC).resize(80, 12);
    console_open(backend);
    run_table_screen(editor);
    EXPECT_EQ(next_key().kind, input_event::type::resize);
    const screen_model after = console_screen();
    console_close();
    EXPECT_EQ(after.rows, 12);
    for (int row = 0; row < after.rows; ++row) EXPECT_EQ(row_bytes(after, row), std::string(80, ' ')) << "row " << row;
}

TEST_F(Resize, TypedTextMovesToTheNewPromptRow) {
    // The space opens the name's entry, and the resize comes between b and c, so the text typed so
    // far must survive it.
    backend.type(" ab").resize(80, 12).type("c").mark("before Enter");
    backend.line("");
    run();
    const screen_model& s = backend.at("before Enter");
    EXPECT_EQ(row_bytes(s, 10, 0, 22), cp932("名称 (cancel='/') ->abc"));
    // The prompt takes 20 columns, two for each kanji, and abc the next three, 20 to 22.
    EXPECT_EQ(s.caret_col, 23);
    EXPECT_EQ(s.caret_row, 10);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(std::string(province_table[0].name), "abc");
}

TEST_F(Resize, SaveQuestionMovesToTheNewPromptRowAndStillTakesItsAnswer) {
    const work_dir dir;
    { std::ofstream("rida.ini") << "old"; }
    backend.type("s").resize(80, 12).mark("resized").type("x2");
    run();
    const screen_model& asked = backend.at("resized");
    const std::string question = cp932("rida.iniは読み込んでいません。内蔵データで上書きしますか？(Yes=1/No=2)");
    EXPECT_EQ(row_bytes(asked, 10, 0, static_cast<int>(question.size()) - 1), question);
    std::ifstream file("rida.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "old");
}

TEST_F(Resize, TooSmallShowsANoticeAndHoldsInputBack) {
    // Each size is one short of the minimum, first in columns, then in rows. The Esc would leave
    // the table if it were taken.
    backend.resize(79, 25).press(KEY_WORD_DOWN).mark("narrow").resize(80, 4).mark("low").type("\x1b");
    backend.resize(80, 25).mark("back").press(KEY_WORD_RIGHT);
    run();
    const screen_model& narrow = backend.at("narrow");
    EXPECT_EQ(row_utf8(narrow, 0), "画面が小さすぎます（80x5 以上）" + std::string(49, ' '));
    EXPECT_FALSE(narrow.cursor_visible);
    EXPECT_EQ(backend.at("low").rows, 4);
    const screen_model& back = backend.at("back");
    EXPECT_EQ(row_bytes(back, 0, 10, 12), "<<<");
    EXPECT_EQ(row_bytes(back, 2, 0, marker(0)), "      1|>");  // the keys while too small did nothing
    // Right works once there is room, and the entry is still 1: the Down sent before was dropped,
    // not kept for later.
    EXPECT_EQ(row_bytes(backend.waits.back(), 2, 0, marker(1)), cp932("      1|     奥羽|>"));
}

// From 80x25 to 60x5 and 79x4 and back, a key and Ctrl-L while too small:
// the events before the marks 1 to 6.
void too_small_and_back(scripted_backend& b) {
    b.press(KEY_WORD_DOWN).mark("table").resize(60, 5).mark("60x5").type("x").mark("key held back");
    b.resize(79, 4).mark("79x4").type("\x0c").mark("Ctrl-L").resize(80, 25).mark("back");
}

// Below 80x5 the notice stands alone on a display blanked whole at each size,
// and the display is repainted on every resize and on Ctrl-L, whatever the
// terminal kept of the old rows or other programs wrote there meanwhile.
TEST_F(Resize, TooSmallShowsOnlyTheNoticeAndEveryResizeRepaints) {
    too_small_and_back(backend);
    // Slot 0 is the wait before any event, and slot n the one after the nth event. Later waits
    // share slot 7, so the index stays inside the array.
    int repaints_at_wait[8] = {};
    int waits = 0;
    backend.watch = [&](const screen_model&) { repaints_at_wait[std::min(waits++, 7)] = backend.repaints; };
    run();
    // The lambda refers to this function's locals, so the backend must not keep it after they are
    // gone.
    backend.watch = nullptr;
    // The repaints that the events before each mark brought.
    EXPECT_EQ(repaints_at_wait[2] - repaints_at_wait[1], 1) << "60x5";
    EXPECT_EQ(repaints_at_wait[3] - repaints_at_wait[2], 0) << "a key";
    EXPECT_EQ(repaints_at_wait[4] - repaints_at_wait[3], 1) << "79x4";
    EXPECT_EQ(repaints_at_wait[5] - repaints_at_wait[4], 1) << "Ctrl-L";
    EXPECT_EQ(repaints_at_wait[6] - repaints_at_wait[5], 1) << "back";
}

TEST_F(Resize, TooSmallNoticeStandsAloneAtEachSize) {
    too_small_and_back(backend);
    run();
    const std::string notice = "画面が小さすぎます（80x5 以上）";
    for (const auto& [name, rows] : {std::pair{"60x5", 5}, {"key held back", 5}, {"79x4", 4}, {"Ctrl-L", 4}}) {
        SCOPED_TRACE(name);
        const screen_model& s = backend.at(name);
        ASSERT_EQ(s.rows, rows);
        // The blanks are counted from the code page 932 size, where a byte is a column: 80 - 31 =
        // 49. The UTF-8 text has more bytes than columns.
        EXPECT_EQ(row_utf8(s, 0), notice + std::string(SCREEN_COLS - cp932(notice).size(), ' '));
        for (int r = 1; r < rows; ++r) EXPECT_EQ(row_bytes(s, r), std::string(SCREEN_COLS, ' ')) << r;
        for (int r = 0; r < rows; ++r) {
            for (int col = 0; col < SCREEN_COLS; ++col) EXPECT_EQ(s.row(r)[col].attr, BLANK_ATTR) << r << ',' << col;
        }
        EXPECT_FALSE(s.cursor_visible);
    }
    const screen_model& ctrl_l = backend.at("Ctrl-L");
    // Ctrl-L changes no text here, yet all four rows have to be marked dirty.
    EXPECT_EQ(std::count(ctrl_l.dirty_rows.begin(), ctrl_l.dirty_rows.end(), true), 4);
    const screen_model& back = backend.at("back");
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_bytes(back, r), row_bytes(backend.at("table"), r)) << r;
}

}  // namespace
