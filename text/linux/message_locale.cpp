#include "text/message_locale.h"

#include <cstdlib>

#include "text/messages.h"

// As gettext reads the variables; with none set the locale is C, whose texts
// are the Japanese.
void use_locale_language() {
    const int language =
        language_of(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    use_message_language(language >= 0 ? language : 0);
}
