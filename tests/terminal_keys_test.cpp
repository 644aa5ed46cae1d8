// What the editor does with whole terminal input, sequences and pastes among
// it, on each of its screens: the table, the overwrite question and a prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "data/tables.h"
#include "editor/table_screen.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "work_dir.h"

namespace {

// Keys no binding uses, as terminals of several kinds send them: modified
// arrows and editing keys, function keys, Alt with keys, rxvt's and the linux
// console's own forms, the progressive encoding's keys with Alt, let go or
// without a word, pointer reports of a release, a press on the title, of
// another button and a motion, a control string, bytes UTF-8 cannot
// decode, and a paste holding keys of the table and the question.
const std::string unbound =
    "\x1b[1;5D\x1b[1;5A\x1b[1;2A\x1b[1;3D\x1b[1;6H\x1b[5;5~\x1b[1;2P\x1b[23;2~"
    "\x1b[115;3u\x1b[49;3u\x1b[27;3u\x1b[49;1:3u\x1b[50;1:3u\x1b[115;5:3u\x1b[57376u\x1b[57441u\x1b[9;2u"
    "\x1bx\x1b"
    "1\x1b"
    "2\x1bn\x1b \x1bs\x1b\x1b[A"
    "\x1b[2$\x1b[a\x1bOa\x1b[[E\x1bO5A"
    "\x1b[M#12\x1b[<0;3;4m\x1b[<0;3;1M\x1b[<2;10;4M\x1b[<32;10;4M\x1b]0;title\x07\x1b[I"
    "\xe9\xff"
    "\x1b[200~s1 2\r\x1b[B\x1b[201~";

class TerminalKeys : public table_screen_test {};

TEST_F(TerminalKeys, UnboundKeysAndPastesLeaveTheTableAsItWas) {
    backend.terminal(unbound).mark("all read");
    run();
    ASSERT_EQ(&backend.at("all read"), &backend.waits.back()) << "the table screen ended before input did";
    for (std::size_t i = 1; i < backend.waits.size(); ++i) {
        for (int r = 0; r < 25; ++r)
            ASSERT_EQ(row_bytes(backend.waits[i], r), row_bytes(backend.waits.front(), r)) << i;
    }
}

TEST_F(TerminalKeys, OnlyTheKeys1And2AnswerTheQuestion) {
    const work_dir dir{"zerariri-keys"};
    const std::string old = "the file as it was";
    std::ofstream("rida.ini") << old;
    // The question, then everything but a key 1 or 2; then 2 from the keypad
    // in application mode.
    backend.type("s").terminal(unbound + "\x1b[1;5Q\x1b[200~1\x1b[201~");
    backend.mark("before the answer").terminal("\x1bOr").mark("answered");
    run();
    std::ifstream file("rida.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), old);
    EXPECT_TRUE(row_utf8(backend.at("before the answer"), 23).starts_with("rida.iniは読み込んでいません。"))
        << "a 1 would have saved";
    EXPECT_EQ(&backend.at("answered"), &backend.waits.back()) << "the question took each unit";
}

// A key that came in one read with the key that asks (s then 1, Esc then 1)
// was typed before the question was seen: it is dropped, and the question
// waits for a key pressed after it.
TEST_F(TerminalKeys, InputWaitingWhenAQuestionComesNeverAnswersIt) {
    const work_dir dir{"zerariri-keys"};
    const std::string old = "the file as it was";
    const struct {
        const char* what;
        const char* keys;  // ask, with 1 in the same read
        const char* question;
    } cases[] = {
        {"the overwrite question", "s", "rida.iniは読み込んでいません。内蔵データで上書きしますか？(Yes=1/No=2)"},
        {"the question before unsaved changes are dropped", "\x1b", "変更を保存せずに終了しますか？(Yes=1/No=2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        std::ofstream("rida.ini") << old;
        backend.type(" ").line("AB").type(c.keys).waiting("1\x1b[A").mark("asked").type("2").mark("answered");
        run();
        EXPECT_EQ(row_utf8(backend.at("asked"), 23).substr(0, std::strlen(c.question)), c.question);
        EXPECT_EQ(&backend.at("answered"), &backend.waits.back()) << "the editor left or saved on the 1";
        EXPECT_EQ(backend.discards, 1);
        std::ifstream file("rida.ini");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), old);
        EXPECT_EQ(std::string(province_table[0].name), "AB");
    }
}

TEST_F(TerminalKeys, APromptTakesOnlyTypedTextAndThePastesFirstLine) {
    backend.type(" ").terminal(unbound.substr(0, unbound.find("\x1b[200~")) + "ab");
    backend
        .terminal(
            "\x1b[200~c\x15\x7f"
            "d\r/\rs1\x1b[201~")
        .terminal("\r");
    run();
    EXPECT_EQ(std::string(province_table[0].name), "abcd");
    EXPECT_EQ(backend.bells, 1) << "one bell for the paste's control characters";
}

}  // namespace
