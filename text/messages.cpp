/*
 * Keeps the language in use as one index and looks texts up by it. language_of turns the locale's
 * variables into an index by way of language_index, use_message_language stores it, and message
 * and screen_message read the table with it. filled then puts values into the places of a text.
 */
#include "text/messages.h"

#include <algorithm>

#include "text/cp932.h"

namespace {

int current = 0;

bool is_set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

int message_language() { return current; }

// An index out of range leaves the language as it was, so current stays a valid row for the
// unchecked table lookups.
void use_message_language(int language) {
    if (language >= 0 && language < LANGUAGE_COUNT) current = language;
}

int language_index(std::string_view code) {
    const std::string_view locale = code.substr(0, code.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return 0;
    const std::string_view alone = locale.substr(0, locale.find_first_of("_-"));
    // The fuller name goes first, so that pt_BR is preferred to pt; "en_US.UTF-8" is tried as
    // "en_US", then as "en".
    for (const std::string_view wanted : {locale, alone}) {
        for (int l = 0; l < LANGUAGE_COUNT; ++l) {
            const std::string_view have = language_codes[l];
            // A code of the catalogue matches whatever the user's separator: pt_BR and pt-BR.
            if (have.size() == wanted.size() &&
                std::equal(have.begin(), have.end(), wanted.begin(),
                           [](char a, char b) { return a == b || (a == '_' && b == '-'); })) {
                return l;
            }
        }
    }
    return -1;
}

int english() { return std::max(language_index("en"), 0); }

int language_of(const char* language, const char* lc_all, const char* lc_messages, const char* lang) {
    const char* locale = is_set(lc_all) ? lc_all : is_set(lc_messages) ? lc_messages : lang;
    if (!is_set(locale)) return -1;
    const std::string_view name = locale;
    // Tested before LANGUAGE is read: under a C locale that list has no effect.
    if (name == "C" || name == "POSIX" || name.starts_with("C.")) return 0;
    for (std::string_view list = is_set(language) ? language : ""; !list.empty();) {
        // Without a further colon the entry is the rest of the list. An empty entry, as in
        // "xx::en", is passed over.
        const std::size_t colon = std::min(list.find(':'), list.size());
        if (const int l = language_index(list.substr(0, colon)); colon > 0 && l >= 0) return l;
        list.remove_prefix(std::min(colon + 1, list.size()));
    }
    const int l = language_index(name);
    return l >= 0 ? l : english();
}

const char* message_in(int language, msg name) {
    const char* text = message_table[language][static_cast<int>(name)];
    return text != nullptr ? text : message_table[0][static_cast<int>(name)];
}

const char* message(msg name) { return message_in(current, name); }

const std::string& screen_message(msg name) {
    // Converted once for each language it is shown in.
    static std::string converted[LANGUAGE_COUNT][MESSAGE_COUNT];
    std::string& text = converted[current][static_cast<int>(name)];
    // Empty marks a text not converted yet. The reference returned stays good after a change of
    // language, as each language has strings of its own.
    if (text.empty()) text = cp932(message(name));
    return text;
}

std::string filled(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size();) {
        const std::size_t mark = format.find('%', at);
        if (mark == std::string_view::npos) {
            text += format.substr(at);
            break;
        }
        text += format.substr(at, mark - at);
        // "%s", the next value; "%2$s", the second, where a language puts them in another order.
        const std::string_view rest = format.substr(mark);
        const bool numbered = rest.size() >= 4 && rest[1] >= '1' && rest[1] <= '9' && rest.substr(2, 2) == "$s";
        const std::size_t index = numbered ? static_cast<std::size_t>(rest[1] - '1') : next;
        if ((!numbered && !rest.starts_with("%s")) || index >= values.size()) {
            // Only the % is copied and the scan goes on after it, so "100%" comes out unchanged.
            text += format.substr(mark, 1);
            at = mark + 1;
            continue;
        }
        text += values.begin()[index];
        // A numbered place does not move the count: "%2$s %s" with a and b gives "b a".
        next = numbered ? next : next + 1;
        at = mark + (numbered ? 4 : 2);
    }
    return text;
}
