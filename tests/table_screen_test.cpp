/*
 * Runs the table editor on scripted keys and compares the screens it shows, byte for byte, with
 * rows written out below. Each test queues its keys and marks on the backend, calls run(), and
 * then looks up the marked screens, the editor's final view and the data tables. Text is written
 * here in UTF-8 and turned into CP932 before a comparison by column, since there one byte is one
 * screen column. Tests that run several cases call restart() before each, because the tables, the
 * editor and the script otherwise carry over. Later tests put awkward names straight into the
 * tables and check that drawing neither breaks the screen nor alters the data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/key_word.h"
#include "console/scripted_backend.h"
#include "data/fields.h"
#include "data/scenario_image.h"
#include "data/tables.h"
#include "editor/column_headings.h"
#include "editor/table_screen.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace {

// The rows without a marker, each 80 columns once in CP932, where a Japanese character here takes
// two. The number shown is the entry's index plus 1. The first column of each cell is blank, so a
// marker put there hides nothing.
const char* const default_rows[ENTRY_COUNT] = {
    "      1|     奥羽|  42|  52|  36|  42|  48|  62|  40|   伊達 政宗|  67|  76|  60",
    "      2|     岩城|  32|  24|  24|  28|  30|  30|  43|   岩城 親隆|  43|  54|  35",
    "      3|     羽前|  38|  49|  40|  52|  45|  53|  52|   最上 義光|  43|  54|  41",
    "      4|     武蔵|  72|  76|  70|  64|  75|  76|  71|   北条 氏康|  83|  74|  72",
    "      5|     安房|  54|  34|  30|  31|  22|  22|  40|   里見 義堯|  53|  42|  58",
    "      6|     駿河|  64|  72|  65|  77|  72|  92|  70|   今川 義元|  86|  87|  80",
    "      7|     三河|  64|  65|  60|  68|  67|  88|  60|   徳川 家康|  86|  82|  78",
    "      8| 甲斐信濃|  76| 102|  80|  86|  72| 110|  82|   武田 信玄|  92|  94|  91",
    "      9|     越後|  79| 103|  68|  79|  80| 100|  81|   上杉 謙信|  72|  96|  89",
    "     10|     加賀|  64|  68|  70|  82|  82|  56|  74| 佐々木 義賢|  70|  78|  80",
    "     11|     能登|  33|  24|  26|  32|  38|  20|  32|   畠山 義続|  34|  24|  50",
    "     12|     尾張|  82| 104|  80|  80|  62| 101|  75|   織田 信長|  96|  95|  86",
    "     13|     伊賀|  35|  42|  38|  40|  38|  20|  50|   服部 保長|  53|  42|  45",
    "     14|     山城|  62|  68|  64|  42|  38|  45|  43|   足利 義輝|  47|  63|  60",
    "     15|     越前|  45|  62|  53|  50|  52|  53|  52|   朝倉 義景|  63|  44|  35",
    "     16|     摂津|  64|  91|  72|  70|  77|  81|  65|   三好 長慶|  73|  72|  69",
};

const std::string blank_row(SCREEN_COLS, ' ');

const std::string TITLE = "<<< vudaz　データユーティリティ Ver.1.00 >>>";
// The header row: a bar over each separator of the rows below, the last one
// past the screen's edge.
const std::string HEADER_ROW = " 国番号| 　国名　| 金 | 米 | 町 |石高|忠誠|兵力|訓練|    大名    |政治|戦闘|魅力";

// The backend keeps the screen of each wait for input in order, which is what the two accessors
// rely on; both need a run() before them.
class TableScreen : public table_screen_test {
protected:
    // The screen the editor showed first, before any key.
    const screen_model& first() { return backend.waits.front(); }
    // The screen while the editor waited after the last scripted key.
    const screen_model& last() { return backend.waits.back(); }

    // A row of the built-in scenario with the marker on field f.
    static std::string row_with_marker(int entry, int f) {
        // The conversion has to come first: marker_col counts screen columns, which match byte
        // offsets in CP932 but not in UTF-8.
        std::string row = cp932(default_rows[entry]);
        row[field_table[f].marker_col] = '>';
        return row;
    }
};

// With 25 rows the title is row 0, the headings row 1, the 16 entries rows 2 to 17 and the status
// row 24; the rows between stay blank.
TEST_F(TableScreen, DefaultScreenByteForByte) {
    run();
    const screen_model& s = first();
    EXPECT_EQ(row_bytes(s, 0), std::string(10, ' ') + cp932(TITLE) + std::string(26, ' '));
    // The sizes are in CP932 bytes: 10 blanks, 44 of title and 26 blanks fill the 80 columns, and
    // the header fills its row with no room for a last bar.
    EXPECT_EQ(title_text().size(), 44u);
    EXPECT_EQ(header_text().size(), 80u);
    EXPECT_EQ(row_utf8(s, 1), HEADER_ROW);
    EXPECT_EQ(row_bytes(s, 2), row_with_marker(0, 0));
    for (int i = 1; i < ENTRY_COUNT; ++i) EXPECT_EQ(row_bytes(s, 2 + i), cp932(default_rows[i])) << "entry " << i;
    for (int r = 18; r < 24; ++r) EXPECT_EQ(row_bytes(s, r), blank_row) << "row " << r;
    EXPECT_EQ(row_bytes(s, 24), status_row("内蔵データ 変更無 " + STATUS_KEYS));
    for (const cell& c : s.cells) EXPECT_EQ(c.attr, BLANK_ATTR);
    EXPECT_FALSE(s.cursor_visible);
    // The view has 5 rows fewer below its top than the screen has rows, and the prompt row is the
    // last but one: 20 and 23 here, 10 and 13 on a screen of 15.
    EXPECT_EQ(editor.view.rows_below_top, 20);
    EXPECT_EQ(editor.view.prompt_row, 23);
}

TEST_F(TableScreen, MarkerColumnsOfAllTwelveFields) {
    // Each marker stands right of a separator of the rows as the screen shows them.
    const std::string row = cp932(default_rows[0]);
    int columns[FIELD_COUNT];
    // Each search starts where the last cell began and so finds the next bar: the bar at 7 gives
    // column 8, then the one at 17 gives 18. The check after it makes sure that no bar is left
    // over.
    for (int f = 0, col = 0; f < FIELD_COUNT; ++f) columns[f] = col = static_cast<int>(row.find('|', col)) + 1;
    EXPECT_EQ(row.find('|', columns[FIELD_COUNT - 1]), std::string::npos) << "a field more than the table";
    for (int f = 0; f < FIELD_COUNT; ++f) {
        EXPECT_EQ(field_table[f].marker_col, columns[f]) << "field " << f;
        // The mark comes before the key, so "field 0" is the screen before any move, and the
        // twelfth Right is pressed on the last field, where it must not wrap round.
        backend.mark("field " + std::to_string(f)).press(KEY_WORD_RIGHT);
    }
    backend.mark("Right on the last field").press(KEY_WORD_DOWN).mark("Down");
    run();
    for (int f = 0; f < FIELD_COUNT; ++f) {
        std::string marked = row;
        marked[columns[f]] = '>';
        EXPECT_EQ(row_bytes(backend.at("field " + std::to_string(f)), 2), marked) << "field " << f;
    }
    const int last = FIELD_COUNT - 1;
    EXPECT_EQ(row_bytes(backend.at("Right on the last field"), 2), row_with_marker(0, last));
    EXPECT_EQ(row_bytes(backend.at("Down"), 2), cp932(default_rows[0]));
    EXPECT_EQ(row_bytes(backend.at("Down"), 3), row_with_marker(1, last));
}

// The header's cells and the field table's columns, held in two places: each
// heading stands over its field's cell, between the bars of the rows.
TEST_F(TableScreen, HeadingsStandOverTheirFields) {
    run();
    // The added bar lets the last field be checked like the others, with a bar on both sides.
    const std::string header = row_bytes(first(), 1) + "|";  // the last bar falls past the edge
    const std::string row = cp932(default_rows[0]);
    for (int f = 0; f < FIELD_COUNT; ++f) {
        const int col = field_table[f].marker_col, width = field_table[f].width;
        // Heading 0 belongs to the row number, so field f has heading f + 1. The piece compared
        // starts one column before the cell and is two wider, to take in both bars.
        EXPECT_EQ(header.substr(col - 1, width + 2), "|" + screen_message(screen_headings[f + 1]) + "|")
            << "field " << f;
        EXPECT_EQ(row[col - 1], '|') << "field " << f;
    }
    EXPECT_EQ(header.substr(0, 8), " " + screen_message(screen_headings[0]) + "|");
}

TEST_F(TableScreen, MovesAtTheEdgesChangeNothing) {
    backend.press(KEY_WORD_UP).mark("Up").press(KEY_WORD_LEFT).mark("Left");
    for (int i = 0; i < 15; ++i) backend.press(KEY_WORD_DOWN);
    // The sixteenth Down, pressed on the last entry; then a key word of 0 and a plain letter,
    // which must do nothing either.
    backend.press(KEY_WORD_DOWN).mark("Down").push(input_event::of_key(0)).mark("other");
    backend.type("x").mark("x");
    run();
    EXPECT_EQ(row_bytes(backend.at("Up"), 2), row_with_marker(0, 0));
    EXPECT_EQ(row_bytes(backend.at("Left"), 2), row_with_marker(0, 0));
    for (const char* key : {"Down", "other", "x"}) {
        EXPECT_EQ(row_bytes(backend.at(key), 17), row_with_marker(15, 0)) << key;
        EXPECT_EQ(row_bytes(backend.at(key), 16), cp932(default_rows[14])) << key;
    }
    EXPECT_EQ(editor.view.selected_entry, 15);
    EXPECT_EQ(editor.view.view_top, 0);  // a 25-row screen never scrolls
}

TEST_F(TableScreen, KeypadDigitsMoveLikeArrows) {
    // The first two arrive as key words and move down and right. The 8 arrives as a typed
    // character and moves nothing: had it gone up, the marker would be on row 2 and not on row 3.
    backend.press(KEY_WORD_KEYPAD_2).press(KEY_WORD_KEYPAD_6).type("8");
    run();
    EXPECT_EQ(row_bytes(last(), 3), row_with_marker(1, 1));
}

// On 15 rows 11 entries are in view. The view scrolls just when the selection would leave it: Down
// to entry 11 makes entry 1 the top, the way back up to entry 1 leaves the top alone, and one more
// Up brings entry 0 back.
TEST_F(TableScreen, ShortScreenScrollsTheView) {
    for (int i = 0; i < 11; ++i) backend.press(KEY_WORD_DOWN);  // entry 11 comes into view
    backend.mark("down");
    for (int i = 0; i < 10; ++i) backend.press(KEY_WORD_UP);  // back to entry 1, view unchanged
    backend.mark("up");
    backend.press(KEY_WORD_UP).mark("back");  // entry 0 comes back
    run(15);

    // The local variable hides the method of the same name, even in its own initializer, hence
    // this->.
    const screen_model& first = this->first();
    EXPECT_EQ(editor.view.rows_below_top, 10);
    EXPECT_EQ(editor.view.prompt_row, 13);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(row_bytes(first, 2 + i), cp932(default_rows[i]));
    EXPECT_EQ(row_bytes(first, 13), blank_row);

    const screen_model& down = backend.at("down");
    EXPECT_EQ(row_bytes(down, 2), cp932(default_rows[1]));
    EXPECT_EQ(row_bytes(down, 11), cp932(default_rows[10]));
    EXPECT_EQ(row_bytes(down, 12), row_with_marker(11, 0));
    EXPECT_EQ(row_bytes(down, 13), blank_row);

    const screen_model& up = backend.at("up");
    EXPECT_EQ(row_bytes(up, 2), row_with_marker(1, 0));
    EXPECT_EQ(row_bytes(up, 12), cp932(default_rows[11]));

    const screen_model& back = backend.at("back");
    EXPECT_EQ(row_bytes(back, 2), row_with_marker(0, 0));
    EXPECT_EQ(row_bytes(back, 3), cp932(default_rows[1]));
    EXPECT_EQ(row_bytes(back, 12), cp932(default_rows[10]));
    EXPECT_EQ(row_bytes(back, 13), blank_row);
    EXPECT_EQ(editor.view.view_top, 0);
}

// Where the '>' stands, as (field, entry), and which entry the first table row shows.
struct selection {
    // The member order is the order of the expected values in the cases below: {11, 15, 5} is
    // field 11, entry 15, with entry 5 on top.
    int field, entry, top;
    bool operator==(const selection&) const = default;
};

std::ostream& operator<<(std::ostream& out, const selection& s) {
    return out << "field " << s.field << " entry " << s.entry << " top " << s.top;
}

// The selection as a screen shows it: the one marker among the table rows, and
// the entry number of the first row.
selection shown_selection(const screen_model& s, int rows) {
    // The top comes from the printed number of the first table row, less 1: "      6" gives 5.
    // Field and entry stay -1 when no marker is found, which matches no expected selection.
    selection found{-1, -1, std::stoi(row_bytes(s, 2, 0, 6)) - 1};
    // Stops before the prompt row, which is rows - 2, so that the '>' of a prompt is not taken for
    // a marker.
    for (int r = 2; r < rows - 2; ++r) {
        for (int f = 0; f < FIELD_COUNT; ++f) {
            if (row_bytes(s, r, field_table[f].marker_col, field_table[f].marker_col) == ">") {
                EXPECT_EQ(found.field, -1) << "two markers";
                found.field = f;
                found.entry = found.top + r - 2;
            }
        }
    }
    return found;
}

// A page is rows_below_top entries, cut off at the first and last entry. On 15 rows that is 10, so
// PageDown twice goes 0, 10, 15 and leaves entry 5 on top. On 5 rows it would be 0, yet each press
// still moves by one.
TEST_F(TableScreen, HomeEndAndPageKeysMoveTheSelectionAndScrollAsTheArrowsDo) {
    const struct {
        const char* what;
        int rows;
        std::vector<input_event> keys;
        selection after;
    } cases[] = {
        {"Home",
         25,
         {input_event::of_key(KEY_WORD_RIGHT), input_event::of_key(KEY_WORD_RIGHT), input_event::of_key(KEY_WORD_HOME)},
         {0, 0, 0}},
        {"End", 25, {input_event::of_key(KEY_WORD_END)}, {11, 0, 0}},
        {"Ctrl-End", 25, {input_event::of_key(KEY_WORD_CTRL_END)}, {11, 15, 0}},
        {"Ctrl-Home",
         25,
         {input_event::of_key(KEY_WORD_DOWN), input_event::of_key(KEY_WORD_END),
          input_event::of_key(KEY_WORD_CTRL_HOME)},
         {0, 0, 0}},
        {"PageDown stops at the last entry", 25, {input_event::of_key(KEY_WORD_PAGE_DOWN)}, {0, 15, 0}},
        {"PageUp stops at the first",
         25,
         {input_event::of_key(KEY_WORD_DOWN), input_event::of_key(KEY_WORD_DOWN),
          input_event::of_key(KEY_WORD_PAGE_UP)},
         {0, 0, 0}},
        {"PageUp on the first entry", 25, {input_event::of_key(KEY_WORD_PAGE_UP)}, {0, 0, 0}},
        {"End on the last field",
         25,
         {input_event::of_key(KEY_WORD_END), input_event::of_key(KEY_WORD_END)},
         {11, 0, 0}},
        {"the keypad's 3 and 1 without Num Lock",
         25,
         {input_event::of_key(KEY_WORD_KEYPAD_3), input_event::of_key(KEY_WORD_KEYPAD_1)},
         {11, 15, 0}},
        {"the keypad's 9 and 7 without Num Lock",
         25,
         {input_event::of_key(KEY_WORD_CTRL_END), input_event::of_key(KEY_WORD_KEYPAD_9),
          input_event::of_key(KEY_WORD_KEYPAD_7)},
         {0, 0, 0}},
        {"PageDown on a short screen: one rows_below_top", 15, {input_event::of_key(KEY_WORD_PAGE_DOWN)}, {0, 10, 0}},
        {"PageDown twice scrolls to the end",
         15,
         {input_event::of_key(KEY_WORD_PAGE_DOWN), input_event::of_key(KEY_WORD_PAGE_DOWN)},
         {0, 15, 5}},
        {"PageUp within the view",
         15,
         {input_event::of_key(KEY_WORD_PAGE_DOWN), input_event::of_key(KEY_WORD_PAGE_DOWN),
          input_event::of_key(KEY_WORD_PAGE_UP)},
         {0, 5, 5}},
        {"PageUp scrolls back",
         15,
         {input_event::of_key(KEY_WORD_CTRL_END), input_event::of_key(KEY_WORD_PAGE_UP),
          input_event::of_key(KEY_WORD_PAGE_UP)},
         {11, 0, 0}},
        {"Ctrl-End, Ctrl-Home on a short screen",
         15,
         {input_event::of_key(KEY_WORD_CTRL_END), input_event::of_key(KEY_WORD_CTRL_HOME)},
         {0, 0, 0}},
        {"Ctrl-End on a short screen", 15, {input_event::of_key(KEY_WORD_CTRL_END)}, {11, 15, 5}},
        {"PageDown with one row in view",
         5,
         {input_event::of_key(KEY_WORD_PAGE_DOWN), input_event::of_key(KEY_WORD_PAGE_DOWN)},
         {0, 2, 2}},
    };
    for (const auto& c : cases) {
        restart();
        for (const input_event& e : c.keys) backend.push(e);
        run(c.rows);
        const table_view& view = editor.view;
        // The editor's own view and the drawn screen are checked apart, since a scroll could
        // update one and not the other.
        EXPECT_EQ((selection{view.selected_field, view.selected_entry, view.view_top}), c.after) << c.what;
        EXPECT_EQ(shown_selection(last(), c.rows), c.after) << c.what;
        // Every row in view shows its own entry, as drawing the table anew would.
        for (int r = 2; r < c.rows - 2 && view.view_top + r - 2 < ENTRY_COUNT; ++r) {
            std::string row = row_bytes(last(), r);
            for (int f = 0; f < FIELD_COUNT; ++f) {
                // The marker is put back to the blank it covered, so the selected row compares
                // like the rest.
                if (row[field_table[f].marker_col] == '>') row[field_table[f].marker_col] = ' ';
            }
            EXPECT_EQ(row, cp932(default_rows[view.view_top + r - 2])) << c.what << ", row " << r;
        }
    }
}

// The steps form one script, each starting from where the one before it left the selection:
// PageDown after End keeps field 11, and Home then keeps entry 15. The sequences go in as raw
// terminal bytes, so their decoding is tested as well.
TEST_F(TableScreen, TheKeysOfOtherTerminalsForHomeEndAndThePages) {
    // The linux console's Home, End, PageDown and PageUp, as its keypad sends them without Num Lock;
    // then xterm's Ctrl-End and rxvt's Ctrl-Home.
    const struct {
        const char* key;
        const char* bytes;
        selection after;
    } steps[] = {{"End", "\x1b[4~", {11, 0, 0}},         {"PageDown", "\x1b[6~", {11, 15, 0}},
                 {"Home", "\x1b[1~", {0, 15, 0}},        {"PageUp", "\x1b[5~", {0, 0, 0}},
                 {"Ctrl-End", "\x1b[1;5F", {11, 15, 0}}, {"Ctrl-Home", "\x1b[7^", {0, 0, 0}}};
    for (const auto& s : steps) backend.terminal(s.bytes).mark(s.key);
    run();
    EXPECT_EQ(shown_selection(first(), 25), (selection{0, 0, 0}));
    for (const auto& s : steps) EXPECT_EQ(shown_selection(backend.at(s.key), 25), s.after) << s.key;
}

TEST_F(TableScreen, EnterAndF2StartCellEntryAsSpaceDoes) {
    // Enter is tried both as a carriage return character and as a key word.
    for (const input_event& key :
         {input_event::character(L'\r'), input_event::of_key(KEY_WORD_F2), input_event::of_key(KEY_WORD_ENTER)}) {
        restart();
        backend.push(key).mark("asked").line("AB");
        run();
        EXPECT_TRUE(backend.at("asked").cursor_visible);
        EXPECT_EQ(row_utf8(backend.at("asked"), 23, 0, 19), "名称 (cancel='/') ->");
        EXPECT_EQ(std::string(province_table[0].name), "AB");
    }
}

// Wherever the keys are read, Ctrl-L shows every cell again and changes nothing:
// no character typed, no question answered, no bell.
TEST_F(TableScreen, CtrlLShowsEveryCellAgainInEveryStateAndChangesNothing) {
    // Right puts the selection on field 1, a number. In the last case the 5 is stored first,
    // because Esc asks its question when there is a change to lose.
    const struct {
        const char* state;
        const char* keys;    // after Right
        const char* prompt;  // what the prompt row shows then
    } cases[] = {{"the table", "", ""},
                 {"a prompt", " 12", "数値 (cancel='/') ->12"},
                 {"a question", " 5\r\x1b", "変更を保存せずに終了しますか？(Yes=1/No=2)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        restart();
        backend.press(KEY_WORD_RIGHT).type(c.keys).mark("before").type("\x0c").mark("Ctrl-L");
        run();
        EXPECT_EQ(backend.repaints, 1);
        // The update after Ctrl-L shows all 25 rows; the one before it not.
        const screen_model &before = backend.at("before"), &after = backend.at("Ctrl-L");
        EXPECT_EQ(std::count(after.dirty_rows.begin(), after.dirty_rows.end(), true), 25);
        EXPECT_LT(std::count(before.dirty_rows.begin(), before.dirty_rows.end(), true), 25);
        // The length is in bytes of UTF-8, as substr counts them. For the plain table it is 0, so
        // nothing is required of the row there.
        EXPECT_EQ(row_utf8(before, 23).substr(0, std::strlen(c.prompt)), c.prompt);
        EXPECT_EQ(after.cells, before.cells);
        // The caret is compared too, since a full repaint could leave it elsewhere and the next
        // typed character would then show in the wrong place.
        EXPECT_EQ(std::pair(after.caret_col, after.caret_row), std::pair(before.caret_col, before.caret_row));
        EXPECT_EQ(after.cursor_visible, before.cursor_visible);
        EXPECT_EQ(backend.bells, 0);
    }
}

TEST_F(TableScreen, CtrlSSavesAsSDoesAndCtrlQDoesNothing) {
    // The file is opened by its bare name, so the work directory has to be there before it and
    // outlast the run.
    const work_dir dir{"zerariri-ctrl-s"};
    { std::ofstream("rida.ini") << "old"; }
    backend.type("\x11").mark("Ctrl-Q").type("\x13").mark("Ctrl-S").type("1").mark("answered").type("\x11");
    run();
    EXPECT_EQ(row_bytes(backend.at("Ctrl-Q"), 23), row_bytes(first(), 23)) << "Ctrl-Q";
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_bytes(backend.at("Ctrl-Q"), r), row_bytes(first(), r)) << r;
    EXPECT_TRUE(row_utf8(backend.at("Ctrl-S"), 23).starts_with("rida.iniは読み込んでいません。内蔵データで上書き"));
    std::ifstream file("rida.ini", std::ios::binary);
    // Read in binary, so that no line-end conversion changes the bytes; the old content must be
    // gone completely.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), tables_image());
    EXPECT_EQ(row_utf8(backend.at("answered"), 23).find_first_not_of(" 　"), std::string::npos) << "the message erased";
}

TEST_F(TableScreen, EscBlanksTheScreenAndShowsTheCursor) {
    backend.press(KEY_WORD_RIGHT).type("\x1b").type("x");
    run();
    // Nothing was changed, so Esc leaves without a question and the x stays in the script.
    EXPECT_EQ(backend.pending(), 1u);  // nothing is read after Esc
    // Read from the console after the run, since the editor waits for no further key once it has
    // blanked the screen.
    const screen_model& s = console_screen();
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_bytes(s, r), blank_row) << "row " << r;
    for (const cell& c : s.cells) EXPECT_EQ(c.attr, BLANK_ATTR);
    EXPECT_TRUE(s.cursor_visible);
    EXPECT_EQ(s.caret_col, field_table[1].marker_col + 1);  // one right of the last marker
    EXPECT_EQ(s.caret_row, 2);
}

// The name fills its 20 bytes and has no terminator, so reading must stop at NAME_SIZE. The marker
// covers the first N and 19 remain. The longer row must not run into the next, which still starts
// with its own number.
TEST_F(TableScreen, LongNamesFromAFileShiftTheirRowAndStayInTheirField) {
    std::memset(province_table[0].name, 'N', NAME_SIZE);  // no terminator within the field
    province_table[0].gold = 1234;
    run();
    const std::string row = row_bytes(first(), 2);
    EXPECT_EQ(row.substr(0, 34), "      1|>" + std::string(19, 'N') + "|1234|");
    EXPECT_EQ(row_bytes(first(), 3, 0, 6), "      2");
}

TEST_F(TableScreen, MarkerNeverSplitsATwoByteCharacter) {
    // Names longer than their cells move the rest of the row: field 0's marker
    // column holds the first byte of 甲, field 9's the second byte of 後.
    std::strcpy(province_table[0].name, cp932("甲斐信濃越").c_str());
    // Thirteen bytes from column 54, after the shift by one: the last character takes columns 65
    // and 66, and 66 is field 9's marker column.
    std::strcpy(daimyo_table[0].name, cp932("A甲斐信濃越後").c_str());
    for (int f = 1; f <= 10; ++f) backend.press(KEY_WORD_RIGHT).mark("field " + std::to_string(f));
    run();
    // The marker takes the first byte of the character, and a '?' stands in for the second, which
    // alone could be read together with what follows it.
    EXPECT_EQ(row_bytes(first(), 2, 0, marker(1)), "      1|>?" + cp932("斐信濃越") + "|");
    // The marker on field 1, where the separator stands; 甲 is whole again.
    EXPECT_EQ(row_bytes(backend.at("field 1"), 2, 0, marker(1)), "      1|" + cp932("甲斐信濃越") + ">");
    // Field 8's marker column holds a separator, which the marker's blank took on field 8, as it takes any single byte.
    EXPECT_EQ(row_bytes(backend.at("field 9"), 2, marker(8), marker(10)), " A" + cp932("甲斐信濃越") + "?>|  67");
    EXPECT_EQ(row_bytes(backend.at("field 10"), 2, marker(8), marker(10)), " A" + cp932("甲斐信濃越後") + "|  6>");
    EXPECT_EQ(std::string(daimyo_table[0].name), cp932("A甲斐信濃越後"));  // the data stays as it was
}

TEST_F(TableScreen, FirstByteWithoutItsSecondAtTheEndOfANameShowsAsQuestionMark) {
    // The '|' is a valid second byte in CP932, so the separator would vanish into a character if
    // the lone first byte were sent as it is. Entry 1 is used because the marker, on entry 0, does
    // not cover its cells.
    std::memcpy(province_table[1].name, "AB\x88", 4);  // 0x88 would pair with the '|' after it
    // The first two bytes form a whole character and must stay; the third has no partner and
    // becomes the '?'.
    std::memcpy(daimyo_table[1].name, "\x88\x9f\x88", 4);
    run();
    EXPECT_EQ(row_bytes(first(), 3, marker(0) - 1, marker(1) - 1), "|      AB?|");
    EXPECT_EQ(row_bytes(first(), 3, marker(8) - 1, marker(9) - 1), "|         \x88\x9f?|");
    EXPECT_EQ(std::string(province_table[1].name), "AB\x88");  // the data stays as it was
}

TEST_F(TableScreen, NewlineAndCarriageReturnInANameShowAsQuestionMarks) {
    // Six bytes with the terminator. The five shown are set right in the cell of 9, and the marker
    // takes the first of the 4 blanks before them.
    std::memcpy(province_table[0].name, "a\nb\rc", 6);
    std::memset(daimyo_table[15].name, '\n', NAME_SIZE);  // from the last entry's row it would scroll the screen
    run();
    EXPECT_EQ(row_through(first(), 2, 0), "      1|>   a?b?c");
    // All 20 bytes show, 8 more than the cell is wide, so the closing bar stands at marker(8) +
    // NAME_SIZE.
    EXPECT_EQ(row_bytes(first(), 17, marker(8) - 1, marker(8) + NAME_SIZE), "|" + std::string(20, '?') + "|");
    // A newline that got through on the last entry's row could have scrolled the title away.
    EXPECT_EQ(row_utf8(first(), 0, 10, 9 + cp932(TITLE).size()), TITLE);
    EXPECT_EQ(std::string(province_table[0].name), "a\nb\rc");  // the data stays as it was
}

}  // namespace
