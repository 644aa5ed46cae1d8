// Text from outside shown in a message: every control character the
// terminal's charset has, C1 included, written out; every character kept.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "child_process.h"
#include "text/visible_text.h"
#include "work_dir.h"

namespace {

// Compares visible_text with tables of input and expected text under three charsets: UTF-8, EUC-JP
// and Shift_JIS. The charset is the process-wide LC_CTYPE locale, so each test sets it before its
// rows are compared. The Japanese locales are built by localedef into a temporary folder for each
// test, and the fixture puts C.UTF-8 back afterwards.
struct shown {
    const char* what;
    std::string text, visible;
};

void expect_shown(std::initializer_list<shown> cases) {
    for (const shown& c : cases) EXPECT_EQ(visible_text(c.text), c.visible) << c.what;
}

TEST(VisibleText, Utf8ShowsC0C1AndDelAndKeepsEveryCharacter) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // The length 6 keeps the NUL inside the string, which would otherwise end it after four bytes.
    // In the last row 0xE5 0x8C is the start of a three-byte character: 0x8C lies in the C1 range
    // and is written out, 0xE5 does not and stays.
    expect_shown({
        {"a title and a bell", "\x1b]0;x\x07", "\\x1b]0;x\\x07"},
        {"CR, LF, DEL and NUL", std::string("a\r\n\x7f\0b", 6), "a\\x0d\\x0a\\x7f\\x00b"},
        {"CSI as the character U+009B", "\u009b2J", "\\x9b2J"},
        {"CSI as one byte, which is no UTF-8",
         "\x9b"
         "2J",
         "\\x9b2J"},
        {"every single byte of the C1 range", "\x80\x85\x9f", "\\x80\\x85\\x9f"},
        {"characters, their bytes in that range included", "北\u00a0é", "北\u00a0é"},
        {"bytes that are no UTF-8 and no control stay", "\xff\xe5x", "\xff\xe5x"},
        {"a character cut short before a C1 byte", "\xe5\x8c", "\xe5\\x8c"},
    });
}

// The same in the locales of a Japanese terminal, made on the spot.
class VisibleTextLocale : public testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    const work_dir dir{"zerariri-visible"};
    void SetUp() override {
        const std::string folder = dir.path().string();
        const auto [charmap, locale] = GetParam();
        run_program("localedef", {"-c", "-i", "ja_JP", "-f", charmap, folder + "/" + locale});
        // Set before setlocale, which looks in this folder for the locale just made.
        setenv("LOCPATH", folder.c_str(), 1);
        // The exit status of localedef is not looked at; whether the locale loads decides.
        // TearDown runs after a skip too.
        if (std::setlocale(LC_CTYPE, locale) == nullptr) GTEST_SKIP() << "localedef could not make " << locale;
    }
    void TearDown() override {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        unsetenv("LOCPATH");
    }
};

TEST_P(VisibleTextLocale, ABytesMeaningIsTheCharsets) {
    if (std::string(GetParam().first) == "SHIFT_JIS") {
        expect_shown({
            {"0x9B begins a kanji with a second byte", "\x9b\x41\x81\x40", "\x9b\x41\x81\x40"},
            {"0x9B with no second byte", "\x9b", "\\x9b"},
            {"0x9B before a control", "\x9b\x1b[2J", "\\x9b\\x1b[2J"},
            {"0x80, which begins nothing", "\x80x", "\\x80x"},
            {"half-width kana", "\xb1", "\xb1"},
        });
    } else {
        // The bytes 0x9B 0x41 that were one kanji in Shift_JIS are here a control and an A. 0x8E
        // is kept only as the lead of a kana, as in 0x8E 0xB1.
        expect_shown({
            {"0x9B is CSI, whatever follows", "\x9b\x41", "\\x9bA"},
            {"kanji and half-width kana", "\xcb\xcc\x8e\xb1", "\xcb\xcc\x8e\xb1"},
            {"SS2 with no kana after it", "\x8e\x41", "\\x8eA"},
            {"ESC", "\x1b", "\\x1b"},
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Japanese, VisibleTextLocale,
                         testing::Values(std::pair{"EUC-JP", "ja_JP.eucJP"}, std::pair{"SHIFT_JIS", "ja_JP.sjis"}),
                         [](const auto& info) {
                             // A test name takes no hyphen, so the charmap's own name cannot
                             // serve.
                             return std::string(info.param.first) == "EUC-JP" ? "EucJp" : "ShiftJis";
                         });

}  // namespace
