// How the program is started: the forms its first argument takes, which the
// program entry matches and --help lists from the same table, and the texts
// it prints for them.
#pragma once

#include <span>
#include <string>

#include "text/messages.h"

// One way of starting the program: the forms of the first argument that
// choose it, what may follow them, its line in --help, and what runs it. A
// file given alone is a way that no form names.
struct program_form {
    const char* forms[4];  // the rest nullptr
    const char* operands;  // what --help shows after the forms
    msg help;              // a line break goes on below, in the same column
    // Runs it with the arguments after the form and returns the exit status;
    // nullptr for the table screen, with the data file loaded first.
    int (*run)(int count, char** args);
};
std::span<const program_form> program_forms();
// The way that first argument arg chooses, or nullptr where it names none.
const program_form* form_of(const char* arg);
// Whether arg is a form that asks for the usage text.
bool asks_for_usage(const char* arg);

// The usage text, in code page 932 and the language in use.
const std::string& usage_text();
// What --help prints: the usage text, a line for each way of starting the
// program, the keys of the table screen and of cell entry, and the columns;
// code page 932, in the language in use.
std::string help_text();
// The program's name and version, and a newline.
std::string version_text();
