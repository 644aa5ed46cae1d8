#include "text/message_locale.h"

#include <emscripten.h>

#include "text/messages.h"

// clang-format off
EM_JS(int, page_language_is, (const char* code), { return Module.page.language() === UTF8ToString(code) ? 1 : 0; });
// clang-format on

// The page chooses, from the browser's languages or the switch the user last
// set (web/page.js); the program has no locale of its own there.
void use_locale_language() {
    for (int l = 0; l < LANGUAGE_COUNT; ++l) {
        if (page_language_is(language_codes[l]) != 0) return use_message_language(l);
    }
    use_message_language(english());
}
