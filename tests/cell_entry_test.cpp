#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp932.h"
#include "console/scripted_backend.h"
#include "data/tables.h"
#include "editor/cell_entry.h"
#include "editor/table_screen.h"
#include "editor/view_state.h"
#include "screen_text.h"

namespace {

const std::string blank_row(SCREEN_COLS, ' ');

// Runs the table screen: the scripted keys move to a field, Space starts the entry.
class CellEntry : public testing::Test {
protected:
    scripted_backend backend{25};

    void SetUp() override {
        set_default_tables();
        cursor_row = 0;
    }

    // Selects field f of entry r and presses Space; the lines follow.
    scripted_backend& edit(int f, int r) {
        for (int i = 0; i < f; ++i) backend.press(special_key::right);
        for (int i = 0; i < r; ++i) backend.press(special_key::down);
        return backend.type(" ");
    }

    void run() {
        console_open(backend);
        run_table_screen();
        console_close();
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

TEST(EntryNumber, ReadsSignAndLeadingDigits) {
    const struct {
        const char* line;
        long value;
    } cases[] = {
        {"", 0},     {"0", 0},    {"-5", -5},    {"1000", 1000}, {"abc", 0},
        {"12abc", 12}, {"  42", 42}, {"+7", 7},   {"007", 7},     {"65537", 65537},
        {"\t 9 9", 9}, {" /", 0},   {"- 5", 0},    {"999", 999},   {"1", 1},
        {"123456789012345678901234567890", 1000000}, {"-99999999999999999999", -1000000},
    };
    for (const auto& c : cases) EXPECT_EQ(entry_number(c.line), c.value) << '"' << c.line << '"';
}

TEST_F(CellEntry, NumbersOutOfRangeAreAskedAgain) {
    edit(2, 0);
    for (const char* line : {"", "0", "-5", "1000", "abc", " /", "65537", "123456789012345678901234567890"}) {
        backend.line(line);
    }
    backend.line("  42");
    run();
    EXPECT_EQ(std::int16_t{province_table[0].rice}, 42);
}

TEST_F(CellEntry, AcceptedNumbers) {
    const struct {
        const char* line;
        int value;
    } cases[] = {{"12abc", 12}, {"+7", 7}, {"007", 7}, {"999", 999}, {"1", 1}};
    for (const auto& c : cases) {
        SetUp();
        backend = scripted_backend{25};
        edit(11, 4).line(c.line);
        run();
        EXPECT_EQ(std::int16_t{daimyo_table[4].charisma}, c.value) << c.line;
    }
}

TEST_F(CellEntry, NameLimitsCountCodePage932Bytes) {
    edit(0, 2).line("").line("五六七八九").line("五六七八");
    edit(8, 0).line("山田 太郎一二").line("山田 太郎一");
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
    edit(0, 0).type("ab");
    run();
    const screen_model& prompt = backend.waits.at(1);
    EXPECT_EQ(row_utf8(prompt, 23), "名称 (cancel='/') ->" + std::string(60, ' '));
    EXPECT_TRUE(prompt.cursor_visible);
    EXPECT_EQ(prompt.cursor_col, 20);
    EXPECT_EQ(prompt.cursor_row, 23);
    EXPECT_EQ(row_bytes(backend.waits.back(), 23, 0, 21), cp932("名称 (cancel='/') ->ab"));
}

TEST_F(CellEntry, CancelLeavesTableAndRowAsTheyWere) {
    unsigned char before[sizeof province_table];
    std::memcpy(before, province_table, sizeof before);
    edit(3, 5).line("12345").line("/");
    run();
    EXPECT_EQ(std::memcmp(before, province_table, sizeof before), 0);
    const screen_model& s = after_entry();
    EXPECT_EQ(row_bytes(s, 23, 0, 29), std::string(30, ' '));
    EXPECT_EQ(row_bytes(s, 7), row_bytes(backend.waits.at(0), 7).replace(8, 1, " ").replace(28, 1, ">"));
}

TEST_F(CellEntry, StoredValueRedrawsOnlyItsRow) {
    edit(0, 7).line("AB");
    run();
    const screen_model& s = after_entry();
    EXPECT_EQ(row_bytes(s, 9).substr(0, 18), "      8|>      AB|");
    EXPECT_EQ(row_bytes(s, 23), blank_row);
    // The old tail stays: the second byte of 斐, then 信濃 and the old terminator.
    EXPECT_EQ(std::string(province_table[7].name + 3, 6), cp932("斐信濃").substr(1) + '\0');
    for (int r = 3; r < 18; ++r) {
        if (r != 9) {
            EXPECT_EQ(row_bytes(s, r), row_bytes(backend.waits.at(0), r)) << r;
        }
    }
}

TEST_F(CellEntry, EndedPromptLeavesNothingOfItsLineOnEitherRow) {
    const struct {
        int field;
        std::vector<std::string> lines;  // each one answers a prompt
    } cases[] = {
        {1, {std::string(150, '7'), "/"}},      // 99 digits taken, refused, then cancelled
        {8, {"A甲斐信濃越後", "/"}},            // 13 bytes, refused: 後 stood on columns 31-32
        {8, {std::string(58, 'a') + "漢字", "/"}},  // 漢 ends the prompt row, 字 begins the next
        {2, {std::string(97, '0') + "42"}},     // 99 bytes, stored as 42
    };
    for (const auto& c : cases) {
        SetUp();
        backend = scripted_backend{25};
        edit(c.field, 0);
        for (const std::string& line : c.lines) backend.line(line);
        run();
        std::size_t prompts = 0;
        for (const screen_model& s : backend.waits) {
            if (!s.cursor_visible || s.cursor_col != 20 || s.cursor_row != 23) continue;  // a prompt, just shown
            ++prompts;
            EXPECT_EQ(row_bytes(s, 23, 20, 79), std::string(60, ' ')) << c.lines[0];
            EXPECT_EQ(row_bytes(s, 24), blank_row) << c.lines[0];
        }
        EXPECT_EQ(prompts, c.lines.size()) << c.lines[0];
        const screen_model& after = after_entry();
        EXPECT_EQ(row_bytes(after, 23), blank_row) << c.lines[0];
        EXPECT_EQ(row_bytes(after, 24), blank_row) << c.lines[0];
    }
    EXPECT_EQ(std::int16_t{province_table[0].rice}, 42);
}

TEST_F(CellEntry, LineEditing) {
    edit(8, 3).type("北条").press(special_key::backspace).type("X").push(input_event::character(0x7F));
    backend.type("早雲\x15").type("北条 早雲").line("");
    run();
    EXPECT_EQ(std::string(daimyo_table[3].name), cp932("北条 早雲"));
    const screen_model& typed = backend.waits.at(12 + 3);  // after the 12 keys to the field: 北, 条, Backspace
    EXPECT_EQ(row_bytes(typed, 23, 20, 23), cp932("北") + "  ");
    EXPECT_EQ(typed.cursor_col, 22);
}

TEST_F(CellEntry, RefusedCharactersRingTheBell) {
    // é and the emoji have no code page 932 form; control characters are not text.
    edit(0, 0).type("aé😀\x01" "b");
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
    edit(0, 0).type(std::string(98, '1')).type("漢").type("2").type("漢");
    backend.press(special_key::backspace).line("");
    backend.line("/");
    run();
    EXPECT_EQ(backend.bells, 2);
    const screen_model& s = backend.waits.at(101);  // 99 bytes typed and two refused
    EXPECT_EQ(row_bytes(s, 23, 20, 79) + row_bytes(s, 24, 0, 38), std::string(98, '1') + "2");
}

TEST_F(CellEntry, EndOfInputCancelsAndEndsTheProgram) {
    edit(1, 0).type("12");
    run();
    EXPECT_EQ(std::int16_t{province_table[0].gold}, 42);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(row_bytes(console_screen(), r), blank_row);
    EXPECT_TRUE(console_screen().cursor_visible);
}

}  // namespace
