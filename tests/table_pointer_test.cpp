// The pointer on the table screen: what a press at each cell points at, and
// what a press, a double click and the wheel do there, while a value is typed
// and at a question.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "console/console.h"
#include "console/input_event.h"
#include "console/key_word.h"
#include "data/fields.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "editor/table_view.h"
#include "screen_text.h"
#include "table_screen_fixture.h"

// Read in a failure.
std::ostream& operator<<(std::ostream& out, const pointed_cell& c) {
    return out << "entry " << c.entry << " field " << c.field;
}

namespace {

// The action comes before the button, so a test that wants another button has to name the press as
// well.
input_event at(int col, int row, pointer_action action = pointer_action::press, int button = FIRST_BUTTON) {
    return input_event::of_pointer({action, button, col, row});
}

// A view for calling cell_at directly, with no console or editor behind it: the layout follows
// from the screen's height, then the first entry in view is set by hand.
table_view view_of(int rows, int top = 0) {
    table_view view;
    lay_out_view(view, rows);
    view.view_top = static_cast<std::int16_t>(top);
    return view;
}

// Table rows begin at screen row 2, so row 4 of an unscrolled view is entry 2. A heading gives
// entry -1 with its field, a row number gives its entry with field -1, and a place that is
// neither, such as a bar, gives a default pointed_cell.
TEST(CellAt, EveryFieldOfARowAndWhatIsNoCell) {
    const table_view full = view_of(25);
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const int first = field_table[f].marker_col, last = first + field_table[f].width - 1;
        EXPECT_EQ(cell_at(full, first, 4), (pointed_cell{2, f})) << "field " << f << "'s first column";
        EXPECT_EQ(cell_at(full, last, 4), (pointed_cell{2, f})) << "field " << f << "'s last column";
        EXPECT_EQ(cell_at(full, first - 1, 4), pointed_cell{}) << "the bar before field " << f;
        EXPECT_EQ(cell_at(full, first, 1), (pointed_cell{-1, f})) << "field " << f << "'s heading";
    }
    // Fifteen screen rows leave rows 2 to 12 for the table. With entry 3 on top, row 12 shows
    // entry 3 + 12 - 2 = 13, and row 13 is outside the table.
    const table_view scrolled = view_of(15, 3);
    const struct {
        const char* what;
        const table_view& view;
        int col, row;
        pointed_cell cell;
    } cases[] = {
        {"the row number", full, 3, 4, {2, -1}},
        {"the row number's first blank", full, 0, 17, {15, -1}},
        {"the heading's bar", full, 7, 1, {}},
        {"the title", full, 20, 0, {}},
        {"beyond the last column", full, 80, 4, {}},
        {"left of the screen", full, -1, 4, {}},
        {"past the last row", full, 8, 18, {}},
        {"the prompt row", full, 8, 23, {}},
        {"a scrolled view's first row", scrolled, 8, 2, {3, 0}},
        {"a scrolled view's last row", scrolled, 76, 12, {13, 11}},
        {"below a scrolled view", scrolled, 8, 13, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(cell_at(c.view, c.col, c.row), c.cell) << c.what;
}

// A name longer than its cell (only from a file) moves the rest of its row;
// each cell is where the row shows it.
TEST(CellAt, ALongNameMovesTheCellsAfterIt) {
    // The tables are shared by the whole program and this test has no fixture to reset them, so it
    // does so itself before and after.
    set_default_tables();
    // Eleven characters and the terminator, in a cell 9 wide: the rest of the row moves 2 columns,
    // field 1 from 18 to 20 and the last field from 76 to 78. The row below keeps its columns.
    std::memcpy(province_table[0].name, "ABCDEFGHIJK", 12);
    const table_view view = view_of(25);
    EXPECT_EQ(cell_at(view, 18, 2), (pointed_cell{0, 0}));
    EXPECT_EQ(cell_at(view, 19, 2), pointed_cell{});
    EXPECT_EQ(cell_at(view, 20, 2), (pointed_cell{0, 1}));
    EXPECT_EQ(cell_at(view, 77, 2), pointed_cell{});
    EXPECT_EQ(cell_at(view, 79, 2), (pointed_cell{0, 11})) << "the last cell, run past the edge";
    EXPECT_EQ(cell_at(view, 18, 3), (pointed_cell{1, 1}));
    set_default_tables();
}

class TablePointer : public table_screen_test {};

TEST_F(TablePointer, APressSelectsASecondTypesAndTheRestDoesNothing) {
    backend.push(at(24, 4)).mark("rice of province 3");
    backend.push(at(24, 4, pointer_action::release)).push(at(40, 9, pointer_action::press, 2)).mark("others");
    backend.push(at(40, 0)).push(at(40, 20)).mark("outside");
    backend.push(at(4, 9)).mark("row number");
    backend.push(at(55, 1)).mark("heading");
    // The heading press left the selection on entry 7, field 8, so the first press here moves it
    // to entry 2, field 2, and the second opens the prompt.
    backend.push(at(25, 4)).push(at(25, 4)).mark("typing");
    // Neither press may end the entry or drop the 1, not even the one on the cell being typed: 1
    // and 2 join to 12, which Enter stores.
    backend.type("1").push(at(60, 12)).push(at(25, 4)).type("2").mark("typed").press(KEY_WORD_ENTER);
    run();
    // Looks for the '>' at the fields' usual marker columns. Row minus 2 is the entry because 25
    // rows show the table unscrolled; a default pointed_cell means that no marker was found.
    const auto selected = [this](const char* mark) {
        const screen_model& s = backend.at(mark);
        for (int r = 2; r < 18; ++r) {
            for (int f = 0; f < FIELD_COUNT; ++f) {
                if (row_bytes(s, r, field_table[f].marker_col, field_table[f].marker_col) == ">")
                    return pointed_cell{r - 2, f};
            }
        }
        return pointed_cell{};
    };
    EXPECT_EQ(selected("rice of province 3"), (pointed_cell{2, 2}));
    EXPECT_EQ(row_utf8(backend.at("rice of province 3"), 24).substr(0, 9),
              row_utf8(backend.at("others"), 24).substr(0, 9));
    EXPECT_EQ(selected("others"), (pointed_cell{2, 2})) << "a release and another button";
    EXPECT_EQ(selected("outside"), (pointed_cell{2, 2}));
    // A row number changes the entry and keeps field 2; the heading after it changes the field and
    // keeps entry 7.
    EXPECT_EQ(selected("row number"), (pointed_cell{7, 2}));
    EXPECT_EQ(selected("heading"), (pointed_cell{7, 8}));
    EXPECT_FALSE(backend.at("row number").cursor_visible);
    EXPECT_EQ(row_utf8(backend.at("typing"), 23, 0, 19), "数値 (cancel='/') ->") << "a double click types";
    EXPECT_EQ(editor.view.selected_entry, 2);
    EXPECT_EQ(row_utf8(backend.at("typed"), 23, 0, 21), "数値 (cancel='/') ->12") << "presses while typing";
    EXPECT_EQ(province_table[2].rice, 12);
}

TEST_F(TablePointer, TheWheelScrollsAsTheArrowsDoPastTheEdge) {
    for (int i = 0; i < 3; ++i) backend.push(at(30, 5, pointer_action::wheel_down));
    backend.mark("three down");
    backend.push(at(30, 5, pointer_action::wheel_up)).mark("one up");
    // More steps than are left: 11 of the 16 entries fit on 15 rows, so the top stops at entry 5,
    // numbered 6 on the screen, and the selection is carried along to it.
    for (int i = 0; i < 9; ++i) backend.push(at(30, 5, pointer_action::wheel_down));
    backend.mark("to the end");
    run(15);
    const screen_model& down = backend.at("three down");
    EXPECT_EQ(row_bytes(down, 2, 0, 8), "      4|>") << "the selection goes with its row";
    EXPECT_EQ(row_bytes(down, 12, 0, 6), "     14");
    const screen_model& up = backend.at("one up");
    EXPECT_EQ(row_bytes(up, 2, 0, 8), "      3| ");
    EXPECT_EQ(row_bytes(up, 3, 0, 8), "      4|>") << "the selection stays while in view";
    const screen_model& end = backend.at("to the end");
    EXPECT_EQ(row_bytes(end, 2, 0, 6), "      6");
    EXPECT_EQ(row_bytes(end, 12, 0, 6), "     16");
    EXPECT_EQ(row_bytes(end, 2, 0, 8), "      6|>");
    EXPECT_EQ(row_bytes(end, 13, 0, 79), std::string(80, ' '));

    // On 25 rows all 16 entries are in view, so the wheel has nothing to scroll and the selection
    // stays too.
    restart();
    backend.push(at(30, 5, pointer_action::wheel_down)).mark("all in view");
    run();
    EXPECT_EQ(row_bytes(backend.at("all in view"), 2, 0, 8), "      1|>");
}

TEST_F(TablePointer, AtAQuestionThePointerDoesNothing) {
    // The name typed here is a change, so Esc asks before leaving. The presses fall on entry 3,
    // which they would select if the table took them; the 2 then answers No and the marker is
    // still on entry 0.
    backend.type(" ").line("99").press(KEY_WORD_ESC).mark("asked");
    backend.push(at(8, 5)).push(at(8, 5)).mark("pressed").type("2").mark("stayed");
    run();
    EXPECT_EQ(row_utf8(backend.at("pressed"), 23), row_utf8(backend.at("asked"), 23));
    EXPECT_EQ(row_bytes(backend.at("stayed"), 2, 0, 8), "      1|>");
    EXPECT_EQ(editor.view.selected_entry, 0);
}

}  // namespace
