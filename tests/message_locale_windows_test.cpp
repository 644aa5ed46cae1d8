// The language on Windows: with none of the locale's variables set, as on a
// Windows without a shell of Unix tools, the user's display language; under
// an English one (wine's in a C locale), the table screen in English.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

#include "screen_text.h"
#include "table_screen_fixture.h"
#include "text/message_locale.h"
#include "text/messages.h"
#include "text/windows/ui_language.h"

namespace {

class DisplayLanguage : public table_screen_test {
protected:
    std::string saved[4];
    static constexpr const char* VARIABLES[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        table_screen_test::SetUp();
        for (int i = 0; i < 4; ++i) {
            const char* value = std::getenv(VARIABLES[i]);
            saved[i] = value != nullptr ? value : "";
            _putenv_s(VARIABLES[i], "");  // removes it
        }
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i) _putenv_s(VARIABLES[i], saved[i].c_str());
        use_message_language(0);
    }
};

TEST_F(DisplayLanguage, WithoutTheVariablesTheDisplayLanguageChooses) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    ASSERT_NE(LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0), 0);
    // wine's follows the locale it was started in: English under C, Japanese under ja_JP.
    const bool japanese = std::wcsncmp(name, L"ja", 2) == 0;
    use_locale_language();
    EXPECT_EQ(message_language(), japanese ? 0 : english());
    EXPECT_EQ(ui_language(), message_language());
    run();
    EXPECT_EQ(row_utf8(backend.waits.front(), 1),
              japanese ? " 国番号| 　国名　| 金 | 米 | 町 |石高|忠誠|兵力|訓練|    大名    |政治|戦闘|魅力"
                       : "    No.|Province |Gold|Rice|Town|Koku|Loyl|Trps|Trng|   Daimyo   |Pol.|War |Chr.");
    // A variable set says first, as gettext has it: C is the Japanese.
    _putenv_s("LANG", "C");
    use_locale_language();
    EXPECT_EQ(message_language(), 0);
}

}  // namespace
