// Writes the message catalogue as code from gettext's files: the template
// (po/zerariri.pot: each text's name as its msgctxt and its Japanese as its
// msgid) and one .po file for each other language, named by its code
// (po/en.po). It makes the names' enum (text/message_names.h), the table of
// every text of the program in every language (message_table.cpp) and the
// web page's own texts (those named page_...) for its script (page_messages.js).
//
//     message_table_gen OUTPUT_FOLDER TEMPLATE [PO...]
//
// It fails, naming the file and the entry, on a .po entry whose msgid is not
// the template's (a translation of an older text: msgmerge brings it up to
// date) or whose msgstr has other places than its msgid (%s, or %2$s where a
// language takes the values in another order).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct entry {
    std::string name;  // msgctxt
    std::string id;    // msgid: the Japanese
    std::string text;  // msgstr
    bool fuzzy = false;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "message_table_gen: %s\n", what.c_str());
    std::exit(1);
}

// The text of a quoted string of a .po line, its escapes undone.
std::string unquoted(const std::string& line, std::size_t from, const std::string& where) {
    const std::size_t open = line.find('"', from);
    const std::size_t close = line.rfind('"');
    if (open == std::string::npos || close == open) fail(where + ": a string without its quotes");
    std::string out;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (line[i] != '\\' || i + 1 == close) {
            out += line[i];
            continue;
        }
        switch (line[++i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            default: out += line[i]; break;  // \" and \\ .
        }
    }
    return out;
}

// The entries of a .po or .pot file, the header (msgid "") left out.
std::vector<entry> read_po(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<entry> entries;
    entry current;
    std::string* field = nullptr;
    bool fuzzy = false;
    const auto finish = [&] {
        if (!current.id.empty()) entries.push_back(current);
        current = entry{};
        field = nullptr;
    };
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number);
        if (line.rfind("#,", 0) == 0) {
            fuzzy = fuzzy || line.find("fuzzy") != std::string::npos;
        } else if (line.rfind("msgctxt", 0) == 0) {
            finish();
            current.fuzzy = fuzzy;
            fuzzy = false;
            current.name = unquoted(line, 7, where);
            field = &current.name;
        } else if (line.rfind("msgid", 0) == 0) {
            if (field != &current.name) {
                finish();
                current.fuzzy = fuzzy;
                fuzzy = false;
            }
            current.id = unquoted(line, 5, where);
            field = &current.id;
        } else if (line.rfind("msgstr", 0) == 0) {
            current.text = unquoted(line, 6, where);
            field = &current.text;
        } else if (line.rfind("\"", 0) == 0) {
            if (field == nullptr) fail(where + ": a string outside an entry");
            *field += unquoted(line, 0, where);
        }
    }
    finish();
    return entries;
}

// The values a text puts in its places, by number: "%s" takes the next one,
// "%2$s" the second.
std::vector<int> places_of(const std::string& text) {
    std::vector<int> places;
    int next = 1;
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        const bool numbered = at + 3 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9' &&
                              text.compare(at + 2, 2, "$s") == 0;
        places.push_back(numbered ? text[at + 1] - '0' : text.compare(at, 2, "%s") == 0 ? next++ : 0);
    }
    std::sort(places.begin(), places.end());
    return places;
}

bool is_name(const std::string& name) {
    return !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) != 0) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A C++ string literal of UTF-8 text.
std::string cpp_literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A JavaScript string literal that no HTML parser takes for the end of its script.
std::string js_literal(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '<') {
            out += "\\x3c";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// The language code of a .po file: its name without the folder and ".po".
std::string code_of(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() < 4 || name.substr(name.size() - 3) != ".po") fail(path + " is not a .po file");
    return name.substr(0, name.size() - 3);
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) fail("cannot write " + path);
}

// The web page's own texts, which its script shows: the program holds none of them.
constexpr const char* PAGE_PREFIX = "page_";
bool is_page_text(const entry& e) { return e.name.rfind(PAGE_PREFIX, 0) == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) fail("usage: message_table_gen OUTPUT_FOLDER TEMPLATE [PO...]");
    const std::string folder = argv[1];
    const std::vector<entry> catalogue = read_po(argv[2]);
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const entry& e = catalogue[i];
        if (!is_name(e.name)) fail(std::string(argv[2]) + ": \"" + e.name + "\" is no name for a text (msgctxt)");
        if (!index.emplace(e.name, i).second) fail(std::string(argv[2]) + ": " + e.name + " stands twice");
    }

    // The Japanese first, as the template has it; then each .po file's language.
    std::vector<std::string> codes = {"ja"};
    std::vector<std::vector<const std::string*>> texts(1);
    for (const entry& e : catalogue) texts[0].push_back(&e.id);
    std::vector<std::vector<entry>> translations;
    std::vector<std::string> paths(argv + 3, argv + argc);
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return code_of(a) < code_of(b); });
    translations.reserve(paths.size());
    for (const std::string& path : paths) {
        translations.push_back(read_po(path));
        codes.push_back(code_of(path));
        std::vector<const std::string*> column(catalogue.size(), nullptr);
        for (const entry& t : translations.back()) {
            const auto found = index.find(t.name);
            if (found == index.end()) fail(path + ": " + t.name + " is not in the template");
            const entry& e = catalogue[found->second];
            if (t.id != e.id) fail(path + ": " + t.name + ": its msgid is not the template's (msgmerge updates it)");
            if (places_of(t.text) != places_of(e.id)) {
                fail(path + ": " + t.name + ": its msgstr has other places than its msgid (%s)");
            }
            // A text not yet translated, or only guessed, is shown in the template's words, as gettext does.
            if (!t.text.empty() && !t.fuzzy) column[found->second] = &t.text;
        }
        texts.push_back(column);
    }

    std::ostringstream names;
    names << "// Made by tools/message_table_gen.cpp from po/zerariri.pot: do not edit.\n"
             "#pragma once\n\n"
             "// Every text the program shows a person, by its name (its msgctxt in po/zerariri.pot).\n"
             "enum class msg : unsigned short {\n";
    std::size_t program_texts = 0;
    for (const entry& e : catalogue) {
        if (is_page_text(e)) continue;
        names << "    " << e.name << ",\n";
        ++program_texts;
    }
    names << "};\n\nconstexpr int MESSAGE_COUNT = " << program_texts << ";\n"
          << "constexpr int LANGUAGE_COUNT = " << codes.size() << ";\n";
    write_file(folder + "/text/message_names.h", names.str());

    std::ostringstream table;
    table << "// Made by tools/message_table_gen.cpp from po/: do not edit.\n"
             "#include \"text/messages.h\"\n\n"
             "const char* const language_codes[LANGUAGE_COUNT] = {";
    for (const std::string& code : codes) table << cpp_literal(code) << ", ";
    table << "};\n\n// nullptr where a language has no text of its own for one: the Japanese stands in.\n"
             "const char* const message_table[LANGUAGE_COUNT][MESSAGE_COUNT] = {\n";
    for (std::size_t l = 0; l < codes.size(); ++l) {
        table << "    {\n";
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            if (is_page_text(catalogue[i])) continue;
            table << "        " << (texts[l][i] != nullptr ? cpp_literal(*texts[l][i]) : "nullptr") << ",  // "
                  << catalogue[i].name << "\n";
        }
        table << "    },\n";
    }
    table << "};\n";
    write_file(folder + "/message_table.cpp", table.str());

    std::ostringstream page;
    page << "// Made by tools/message_table_gen.cpp from po/: do not edit.\n"
            "// The page's own texts by name, in each language; one a language lacks is left out.\n"
            "const PAGE_MESSAGES = {\n";
    for (std::size_t l = 0; l < codes.size(); ++l) {
        page << "    " << js_literal(codes[l]) << ": {\n";
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            if (!is_page_text(catalogue[i]) || texts[l][i] == nullptr) continue;
            page << "        " << catalogue[i].name.substr(std::string(PAGE_PREFIX).size()) << ": "
                 << js_literal(*texts[l][i]) << ",\n";
        }
        page << "    },\n";
    }
    page << "};\n"
            "if (typeof module !== 'undefined') module.exports = {PAGE_MESSAGES};  // for node's tests\n";
    write_file(folder + "/page_messages.js", page.str());
    return 0;
}
