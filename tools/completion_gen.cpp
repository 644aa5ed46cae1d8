// Writes the bash completion of zerariri from its template, with the forms of
// the first argument and what may follow each taken from the program's own
// table (editor/usage.cpp), so that a new option is completed as soon as it
// is listed there.
//
//     completion_gen TEMPLATE OUTPUT
//
// In the template, @FORMS@ becomes the forms, one word each, and @CASES@ a
// case arm for each way of starting the program: the flags that may follow
// it and how many file names.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/usage.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "completion_gen: %s\n", what.c_str());
    std::exit(1);
}

// A word in single quotes: the forms hold ? and the like, never a quote.
std::string quoted(const std::string& word) {
    if (word.find('\'') != std::string::npos) fail("a form holds a single quote: " + word);
    return "'" + word + "'";
}

std::string forms_words() {
    std::string words;
    for (const program_form& form : program_forms()) {
        for (const char* f : form.forms) {
            if (f != nullptr) words += (words.empty() ? "" : " ") + std::string(f);
        }
    }
    return words;
}

// Each operand that --help shows is a file name ("FILE", "[FILE]", "CSV",
// "BASE"), but for a flag in brackets ("[--excel]").
std::string case_arms() {
    std::string arms;
    for (const program_form& form : program_forms()) {
        std::string pattern;
        for (const char* f : form.forms) {
            if (f != nullptr) pattern += (pattern.empty() ? "" : " | ") + quoted(f);
        }
        if (pattern.empty()) continue;  // a file alone: no form to follow
        std::string flags;
        int files = 0;
        std::istringstream operands(form.operands);
        for (std::string word; operands >> word;) {
            if (word.starts_with("[-") && word.ends_with("]")) {
                flags += (flags.empty() ? "" : " ") + word.substr(1, word.size() - 2);
            } else {
                ++files;
            }
        }
        arms += "    " + pattern + ") flags=" + quoted(flags) + " files=" + std::to_string(files) + " ;;\n";
    }
    return arms;
}

void replace(std::string& text, const std::string& mark, const std::string& by) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) fail("the template has no " + mark);
    text.replace(at, mark.size(), by);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: completion_gen TEMPLATE OUTPUT");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) fail(std::string("cannot read ") + argv[1]);
    std::stringstream text_in;
    text_in << in.rdbuf();
    std::string text = text_in.str();
    replace(text, "@FORMS@", forms_words());
    replace(text, "@CASES@", case_arms());
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
