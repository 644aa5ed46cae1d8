/*
 * Drives the console layer against a scripted backend of 25 rows and reads back the screen model,
 * the caret, the key events and the sleep deadlines it leaves. Screen cases place the cursor by
 * column and row, both from zero, write text and compare row bytes over column ranges that include
 * both ends. Key cases queue input on the backend first, then read it through the console. The
 * open console is shared state, so a case that closes it opens it again before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/key_word.h"
#include "console/scripted_backend.h"
#include "console/ticks.h"
#include "screen_text.h"

namespace {

class Console : public testing::Test {
protected:
    // Belongs to the fixture, so it is still alive when TearDown closes the console.
    scripted_backend backend{25};
    void SetUp() override {
        console_open(backend);
        clear_window(screen_last_row());
    }
    void TearDown() override { console_close(); }
    const screen_model& screen() { return console_screen(); }
};

TEST_F(Console, SizeFollowsTheBackend) {
    EXPECT_EQ(screen_last_row(), 24);
    console_close();
    scripted_backend tall{50};
    console_open(tall);
    EXPECT_EQ(screen_last_row(), 49);
    // The local backend dies with this test, so the console goes back to the fixture's before
    // TearDown.
    console_close();
    console_open(backend);
}

// One wording for both systems' displays, with the size the layout needs.
TEST(DisplaySize, ADisplayTooSmallSaysWhatItIsAndWhatIsNeeded) {
    EXPECT_EQ(display_too_small("terminal", 79, 25), "the terminal is 79x25; the table screen needs at least 80x5");
    EXPECT_EQ(display_too_small("console", 80, 4), "the console is 80x4; the table screen needs at least 80x5");
    EXPECT_EQ(display_too_small("terminal", 80, 5), "");
    EXPECT_EQ(display_too_small("console", 200, 60), "");
}

TEST_F(Console, TextWrapsAfterColumn79) {
    set_cursor(1, 3);
    // From column 1, the 79 letters fill columns 1 to 79, and b lands in column 0 of row 4.
    put_text(std::string(79, 'a') + "b");
    EXPECT_EQ(row_bytes(screen(), 3), " " + std::string(79, 'a'));
    EXPECT_EQ(row_bytes(screen(), 4, 0, 1), "b ");
    EXPECT_EQ(screen().caret_col, 1);
    EXPECT_EQ(screen().caret_row, 4);

    set_cursor(0, 6);
    // Exactly 80 characters fill row 6, and the caret moves on at once, without waiting for
    // another character.
    put_text(std::string(80, 'c'));
    EXPECT_EQ(screen().caret_col, 0);
    EXPECT_EQ(screen().caret_row, 7);
}

TEST_F(Console, NewlineAndCarriageReturn) {
    set_cursor(5, 2);
    // The newline also returns to column 0, while the carriage return stays on its row, so X
    // replaces c.
    put_text("ab\ncd\rX");
    EXPECT_EQ(row_bytes(screen(), 2, 5, 6), "ab");
    EXPECT_EQ(row_bytes(screen(), 3, 0, 1), "Xd");
    EXPECT_EQ(screen().caret_col, 1);
}

TEST_F(Console, TextPastTheLastRowMovesTheScreenUp) {
    set_cursor(0, 0);
    put_text("top");
    set_cursor(78, 24);
    // x and y take the last two columns; z needs a row 25, so all rows move up one and "top" is
    // lost.
    put_text("xyz");
    EXPECT_EQ(row_bytes(screen(), 23, 78, 79), "xy");
    EXPECT_EQ(row_bytes(screen(), 24, 0, 1), "z ");
    EXPECT_EQ(row_bytes(screen(), 0, 0, 2), "   ");
}

TEST_F(Console, BlankingSetsAttributeTextKeepsIt) {
    // Opened anew to see the cells before SetUp's clear_window has changed their attribute.
    console_close();
    console_open(backend);
    EXPECT_EQ(screen().row(0)[0].attr, INITIAL_ATTR);
    set_cursor(0, 0);
    put_text("x");
    EXPECT_EQ(screen().row(0)[0].attr, INITIAL_ATTR);
    // The argument is the last row blanked, so rows 0 to 2 change and row 3 does not.
    clear_window(2);
    for (int r = 0; r <= 2; ++r) EXPECT_EQ(screen().row(r)[79], (cell{' ', BLANK_ATTR}));
    EXPECT_EQ(screen().row(3)[0].attr, INITIAL_ATTR);
    set_cursor(0, 1);
    put_text("y");
    EXPECT_EQ(screen().row(1)[0], (cell{'y', BLANK_ATTR}));
}

TEST_F(Console, ScrollsMoveRowsTwoToBottom) {
    // Each row starts with its own number, which shows where a scroll took it.
    for (int r = 0; r < 8; ++r) {
        set_cursor(0, r);
        put_text(std::string(1, static_cast<char>('0' + r)));
    }
    // Both bounds are included: row 3 moves to 2, row 6 is left blank, and rows 1 and 7 stay.
    scroll_up_line(2, 6);
    EXPECT_EQ(row_bytes(screen(), 1, 0, 0), "1");
    EXPECT_EQ(row_bytes(screen(), 2, 0, 0), "3");
    EXPECT_EQ(row_bytes(screen(), 5, 0, 0), "6");
    EXPECT_EQ(row_bytes(screen(), 6), std::string(80, ' '));
    EXPECT_EQ(row_bytes(screen(), 7, 0, 0), "7");

    scroll_down_line(2, 6);
    EXPECT_EQ(row_bytes(screen(), 2), std::string(80, ' '));
    EXPECT_EQ(row_bytes(screen(), 3, 0, 0), "3");
    EXPECT_EQ(row_bytes(screen(), 6, 0, 0), "6");
    EXPECT_EQ(row_bytes(screen(), 7, 0, 0), "7");
}

TEST_F(Console, KeyWordsInOrderAndZeroCountsAsAKey) {
    // Word 0 is a key here and also what a resize carries, so only the event's kind tells them
    // apart.
    backend.press(0).type("s").press(KEY_WORD_UP).resize(80, 25);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(next_key().word, 0);
    EXPECT_EQ(next_key().word, 0x1F73);
    EXPECT_EQ(next_key().word, 0x4800);
    const input_event resized = next_key();
    EXPECT_EQ(resized.kind, input_event::type::resize);
    EXPECT_EQ(resized.word, 0);
    EXPECT_FALSE(backend.input_waiting());
    // An empty queue is not yet the end; only a read that finds nothing more sets it.
    EXPECT_FALSE(console_input_ended());
}

// Once input has ended, every read gives the end, as Esc, without waiting.
TEST_F(Console, TheEndOfInputReadsAsEscEveryTime) {
    backend.type("1");
    EXPECT_EQ(next_key().word, 0x0231);
    for (int i = 0; i < 3; ++i) {
        const input_event e = next_key();
        EXPECT_EQ(e.kind, input_event::type::end_of_input);
        EXPECT_EQ(e.word, 0x011B);
        EXPECT_TRUE(console_input_ended());
        EXPECT_TRUE(key_ready());
    }
    // One wait brought the 1 and one met the end; the later reads were answered without the
    // backend.
    EXPECT_EQ(backend.waits.size(), 2u) << "the backend was asked again after the end";
}

TEST_F(Console, WaitTicksRunsToTickBoundaries) {
    // About 54.9 ms in nanoseconds.
    const double period_ns = 1e9 * 65536.0 / 1193182.0;
    auto span_ns = [](const timespec& from, const timespec& to) {
        return (to.tv_sec - from.tv_sec) * 1e9 + (to.tv_nsec - from.tv_nsec);
    };
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    wait_ticks(10);
    ASSERT_EQ(backend.sleeps, 1);
    const double ten = span_ns(now, backend.last_deadline);
    // A wait begun inside a tick loses the part already gone, so ten ticks last between nine and
    // ten periods, about 494 to 549 ms. The extra millisecond allows for a boundary passing
    // between the clock reading and the call.
    EXPECT_GT(ten, 9 * period_ns - 1e6);
    EXPECT_LE(ten, 10 * period_ns + 1e6);
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double one = span_ns(now, tick_deadline(1));
    EXPECT_GT(one, 0);
    EXPECT_LE(one, period_ns + 1e6);
    // The deadline is the start of a tick: one nanosecond earlier is still the tick before.
    const std::int64_t tick = tick_at(backend.last_deadline);
    timespec before = tick_start(tick);
    // Nanoseconds must stay within 0 to 999999999, so stepping back from zero borrows a second.
    if (before.tv_nsec == 0) {
        before.tv_sec -= 1;
        before.tv_nsec = 999999999;
    } else {
        before.tv_nsec -= 1;
    }
    EXPECT_EQ(tick_at(before), tick - 1);
}

}  // namespace
