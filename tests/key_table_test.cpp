// The keys the help lists, which are the keys the table and the line editor
// bind, against the README's key table and the manual page's key list: a key
// added, renamed or dropped in one place and not the others fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "editor/table_screen.h"

namespace {

using key_names = std::set<std::string>;

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(std::string(ZERARIRI_SOURCE_DIR) + "/" + name);
    EXPECT_TRUE(in) << "cannot read " << name;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

key_names names_of(const std::vector<key_help>& keys) {
    key_names names;
    for (const key_help& k : keys) names.insert(k.name);
    return names;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
}

// The words of a list of keys as the README or the manual page writes it:
// "s, S or Ctrl-S", "`u`", ".BR Home \", \" End".
void add_words(std::string text, key_names& names) {
    for (const char* separator : {"`", "\", \"", ",", " or "}) replace_all(text, separator, " ");
    replace_all(text, "\\-", "-");
    std::istringstream words(text);
    for (std::string word; words >> word;) names.insert(word);
}

// The first column of the README's table under "| Key | What it does |".
key_names readme_keys() {
    key_names names;
    bool in_table = false;
    for (const std::string& line : lines_of("README.md")) {
        if (line == "| Key | What it does |") in_table = true;
        else if (in_table && !line.starts_with("|")) break;
        else if (in_table && !line.starts_with("|---")) add_words(line.substr(1, line.find('|', 1) - 1), names);
    }
    return names;
}

// The tagged paragraphs of the manual page's KEYS section: the table's keys,
// then, after "While typing a value:", the line editor's.
struct manual_keys {
    key_names table, line;
};

manual_keys manual_page_keys() {
    manual_keys keys;
    key_names* names = &keys.table;
    bool in_section = false, tag_next = false;
    for (const std::string& line : lines_of("man/zerariri.1.in")) {
        if (line.starts_with(".SH")) in_section = line == ".SH KEYS";
        if (!in_section) continue;
        if (line == "While typing a value:") names = &keys.line;
        if (tag_next) {
            if (line.starts_with(".BR ")) add_words(line.substr(4), *names);
            else if (line.starts_with(".B ")) add_words(line.substr(3), *names);
        }
        tag_next = line == ".TP";
    }
    return keys;
}

TEST(KeyTable, TheReadmeNamesTheTableKeysTheHelpLists) { EXPECT_EQ(readme_keys(), names_of(table_key_help())); }

TEST(KeyTable, TheManualPageNamesTheKeysTheHelpLists) {
    const manual_keys manual = manual_page_keys();
    EXPECT_EQ(manual.table, names_of(table_key_help()));
    EXPECT_EQ(manual.line, names_of(line_key_help()));
}

}  // namespace
