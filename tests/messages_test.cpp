// The catalogue of texts: every text in every language, the Japanese as the
// program has always shown it, the English headings in the Japanese columns,
// the language the locale's variables choose, and the screen in English.
#include <gtest/gtest.h>

#include <string>

#include "console/key_word.h"
#include "data/fields.h"
#include "editor/column_headings.h"
#include "editor/status_line.h"
#include "editor/table_screen.h"
#include "editor/usage.h"
#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

std::size_t places(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) ++n;
    return n;
}

// The language in use back to Japanese after each test, as every other test expects it.
class Messages : public testing::Test {
protected:
    void TearDown() override { use_message_language(0); }
};

TEST_F(Messages, EveryTextHasEveryLanguageWithTheSamePlacesAndAScreenForm) {
    ASSERT_EQ(std::string(language_codes[0]), "ja");
    ASSERT_GE(language_index("en"), 1) << "no English in po/";
    for (int l = 0; l < LANGUAGE_COUNT; ++l) {
        use_message_language(l);
        for (int m = 0; m < MESSAGE_COUNT; ++m) {
            const char* text = message_table[l][m];
            ASSERT_NE(text, nullptr) << language_codes[l] << ": text " << message_table[0][m] << " is not translated";
            EXPECT_NE(*text, '\0') << language_codes[l] << ": " << message_table[0][m];
            EXPECT_EQ(places(text), places(message_table[0][m])) << language_codes[l] << ": " << text;
            // Every text can be shown in code page 932, which cp932() would otherwise abort on.
            EXPECT_FALSE(screen_message(static_cast<msg>(m)).empty());
        }
    }
}

TEST_F(Messages, TheJapaneseIsTheProgramsOwnTextByteForByte) {
    const auto about_rida_ini = [](msg name) { return filled(message_in(0, name), {"rida.ini"}); };
    const struct {
        std::string text, expected;
    } cases[] = {
        {message_in(0, msg::title), "<<< vudaz　データユーティリティ Ver.1.00 >>>"},
        {message_in(0, msg::usage),
         "vudaz　データユーティリティ\nUsage : ZERARIRI [/?] "
         "[/l]\n\n/?　この画面\n/l　rida.iniからデータを読み込む\n\n"},
        {message_in(0, msg::prompt_name), "名称 (cancel='/') ->"},
        {message_in(0, msg::prompt_number), "数値 (cancel='/') ->"},
        {about_rida_ini(msg::ask_overwrite), "rida.iniを上書きしますか？(Yes=1/No=2)"},
        {about_rida_ini(msg::said_cannot_read), "rida.iniを読めません"},
        {message_in(0, msg::said_cannot_read_file), "ファイルを読めません。"},
        {message_in(0, msg::said_cannot_save), "セーブできません。"},
        {message_in(0, msg::said_cannot_write), "ファイルを作れません。"},
        {message_in(0, msg::said_saved), "セーブしました。"},
        {message_in(0, msg::ask_leave), "変更を保存せずに終了しますか？(Yes=1/No=2)"},
        {utf8(table_key_summary()), "矢印:選択 Space:入力 s:保存 l:読込 Esc:終了"},  // its keys from the key table
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
    EXPECT_EQ(utf8(header_text()), "国番号| 　国名　| 金 | 米 | 町 |石高|忠誠|兵力|訓練|    大名    |政治|戦闘|魅力|");
    // The CSV's headings are the header's words, whatever the language.
    use_message_language(english());
    EXPECT_EQ(column_headings()[1], "国名");
    EXPECT_EQ(column_headings()[COLUMN_COUNT - 1], "魅力");
}

TEST_F(Messages, EachHeadingFillsItsColumnInEveryLanguage) {
    for (int l = 0; l < LANGUAGE_COUNT; ++l) {
        use_message_language(l);
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            const std::size_t width = c == 0 ? 6 : field_table[c - 1].width;
            EXPECT_EQ(screen_message(screen_headings[c]).size(), width)
                << language_codes[l] << ": " << message(screen_headings[c]);
        }
        EXPECT_EQ(header_text().size(), SCREEN_COLS) << language_codes[l];
    }
    use_message_language(english());
    EXPECT_EQ(header_text(), "   No.|Province |Gold|Rice|Town|Koku|Loyl|Trps|Trng|   Daimyo   |Pol.|War |Chr.|");
}

TEST_F(Messages, TheLocalesVariablesChooseAsGettextReadsThem) {
    const int ja = 0, en = english();
    const struct {
        const char *language, *lc_all, *lc_messages, *lang;
        int expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, -1},  // nothing set: the caller's default
        {"", "", "", "", -1},
        {nullptr, nullptr, nullptr, "C", ja},
        {nullptr, "POSIX", nullptr, "en_US.UTF-8", ja},  // LC_ALL first
        {nullptr, "C.UTF-8", nullptr, "en_US.UTF-8", ja},
        {"en", "C.UTF-8", nullptr, nullptr, ja},  // LANGUAGE counts only where the locale is not C
        {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},
        {nullptr, nullptr, nullptr, "ja_JP.eucJP", ja},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
        {nullptr, nullptr, nullptr, "en_GB", en},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", en},        // a language the catalogue lacks
        {nullptr, nullptr, "en_US.UTF-8", "ja_JP.UTF-8", en},  // LC_MESSAGES before LANG
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", nullptr, ja},
        {"ja", nullptr, nullptr, "en_US.UTF-8", ja},
        {"fr:de:ja:en", nullptr, nullptr, "en_US.UTF-8", ja},  // the first of the list it has
        {"fr:de", nullptr, nullptr, "ja_JP.UTF-8", ja},        // none of the list: the locale
        {"en_US:ja", nullptr, nullptr, "ja_JP.UTF-8", en},
        {"::", nullptr, nullptr, "en_US.UTF-8", en},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(language_of(c.language, c.lc_all, c.lc_messages, c.lang), c.expected)
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
    }
    EXPECT_EQ(language_index("en-US"), en);  // as a browser or Windows names it
    EXPECT_EQ(language_index("ja-JP"), ja);
    EXPECT_EQ(language_index("english"), -1);
    EXPECT_EQ(language_index(""), -1);
}

TEST_F(Messages, FilledPutsEachValueInItsPlaceOnce) {
    EXPECT_EQ(filled("%s to %s", {"1", "999"}), "1 to 999");
    EXPECT_EQ(filled("%sを上書き", {"%s.ini"}), "%s.iniを上書き");  // a value is not read for places
    EXPECT_EQ(filled("%s and %s", {"a"}), "a and %s");
    EXPECT_EQ(filled("no place", {"a"}), "no place");
    // By number, where a language takes them in another order.
    EXPECT_EQ(filled("%2$s loads %1$s", {"rida.ini", "l"}), "l loads rida.ini");
    EXPECT_EQ(filled("%1$s, %s, %2$s", {"a", "b"}), "a, a, b");  // %s counts only its own kind
    EXPECT_EQ(filled("%3$s and 100%", {"a"}), "%3$s and 100%");
}

class InEnglish : public table_screen_test {
protected:
    void SetUp() override {
        table_screen_test::SetUp();
        use_message_language(english());
    }
    void TearDown() override { use_message_language(0); }
};

// Every column keeps its place: the marker columns and the rows' bars are those of the Japanese screen.
TEST_F(InEnglish, TheTableScreenSpeaksEnglishInTheSameColumns) {
    backend.press(KEY_WORD_RIGHT).press(KEY_WORD_RIGHT).press(KEY_WORD_DOWN).press(KEY_WORD_DOWN);
    backend.type(" ").line("1000").mark("refused").type("\x15").line("7").mark("stored");
    backend.press(KEY_WORD_ESC).mark("asked");
    run();
    const screen_model& first = backend.waits.front();
    EXPECT_EQ(row_utf8(first, 0), std::string(10, ' ') + "<<< vudaz Data Utility Ver.1.00 >>>" + std::string(35, ' '));
    EXPECT_EQ(row_utf8(first, 1), "    No.|Province |Gold|Rice|Town|Koku|Loyl|Trps|Trng|   Daimyo   |Pol.|War |Chr.");
    EXPECT_EQ(row_utf8(first, 24), utf8(status_row("Built-in Unchanged Arrows Space:edit s:save l:load Esc:quit")));
    const screen_model& refused = backend.at("refused");
    EXPECT_EQ(row_utf8(refused, 23, 0, 20), "Value (cancel='/') ->");
    EXPECT_EQ(row_utf8(refused, 24),
              utf8(status_row("Built-in Unchanged 3 羽前 Rice 1000: 1 to 999 Enter:OK /:cancel")));
    EXPECT_EQ(row_utf8(backend.at("stored"), 24).substr(0, 17), "Built-in Unsaved ");
    EXPECT_EQ(row_utf8(backend.at("asked"), 23).substr(0, 34), "Leave without saving? (Yes=1/No=2)");
}

TEST_F(InEnglish, HelpAndUsageInEnglishWithTheColumnsExplained) {
    EXPECT_EQ(usage_text().substr(0, 19), "vudaz Data Utility\n");
    const std::string help = help_text();
    for (const char* line : {"Columns (the CSV's headings)", "Troops     1 to 999",
                             "links                0 to 15 letters", "Esc                  leave"}) {
        EXPECT_NE(help.find(line), std::string::npos) << line;
    }
    use_message_language(0);
    EXPECT_EQ(help_text().find("Troops"), std::string::npos);
}

}  // namespace
