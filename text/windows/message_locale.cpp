#include "text/message_locale.h"

#include <windows.h>

#include <cstdlib>

#include "text/messages.h"
#include "text/windows/ui_language.h"
#include "text/windows/wide_text.h"

// The variables first, as gettext reads them on Windows too (a shell of Unix
// tools sets them); where none is set, the language Windows shows its own
// menus in, English where the catalogue lacks it.
void use_locale_language() {
    int language =
        language_of(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    if (language < 0) language = ui_language();
    use_message_language(language);
}

int ui_language() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) {
        return english();
    }
    const int language = language_index(wide_to_utf8(name));
    return language >= 0 ? language : english();
}
