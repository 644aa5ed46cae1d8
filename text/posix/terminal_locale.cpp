#include "text/terminal_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <initializer_list>

void use_terminal_locale() {
    // Only the character type matters to the program: numbers, messages and the
    // rest stay as in the C locale, and their files are never read.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "ANSI_X3.4-1968") != 0 && std::strcmp(codeset, "US-ASCII") != 0 &&
        std::strcmp(codeset, "646") != 0) {
        return;
    }
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"}) {
        if (std::setlocale(LC_CTYPE, name) != nullptr) return;
    }
}

bool output_is_utf8() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

int terminal_width(wchar_t wc) {
    if (wc >= 0x20 && wc < 0x7F) return 1;  // most of every row, without a table lookup
    return wcwidth(wc);
}
