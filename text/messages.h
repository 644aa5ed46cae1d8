// The catalogue of every text the program shows a person: each by its name
// (msg, made with the table from po/zerariri.pot and the .po files beside it),
// in the language the user's settings choose. Language 0 is the Japanese the
// program has always shown; a C or POSIX locale gets it too.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/message_names.h"

// The codes of the languages ("ja", "en"), and each text in each, in UTF-8:
// nullptr where a language has none of its own (the Japanese then stands in).
extern const char* const language_codes[LANGUAGE_COUNT];
extern const char* const message_table[LANGUAGE_COUNT][MESSAGE_COUNT];

// The language the texts are shown in: Japanese until one is chosen.
int message_language();
void use_message_language(int language);

// The language of a code as a locale or a browser names it ("en_US.UTF-8",
// "ja-JP", "C"), or -1 where the catalogue has none: a language with its
// country first ("pt_BR"), then the language alone.
int language_index(std::string_view code);
// The language gettext's variables choose: the first locale of LC_ALL,
// LC_MESSAGES and LANG that is set; where it is C or POSIX, Japanese;
// otherwise the first of LANGUAGE's list (colon-separated) and then that
// locale that the catalogue has, and English where it has none of them.
// -1 where none of the locale's variables is set. nullptr stands for unset.
int language_of(const char* language, const char* lc_all, const char* lc_messages, const char* lang);
int english();

// The text in the language in use, in UTF-8; and in code page 932, as the
// screen holds text.
const char* message(msg name);
const char* message_in(int language, msg name);
const std::string& screen_message(msg name);

// The text with each %s replaced by the next of values, in order, and each
// %N$s (N from 1 to 9) by the Nth, as gettext's texts number them where a
// language needs another order; a place without its value stays as it is.
std::string filled(std::string_view format, std::initializer_list<std::string_view> values);
