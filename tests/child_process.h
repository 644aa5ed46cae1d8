// Child processes for tests: a program run to its end, its exit status and
// output read back. Each system has its own way of starting one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a child ended, and what it wrote.
struct child_result {
    int status = -1;  // its exit status; -1 where it did not exit (a signal ended it) or never started
    std::string out, err;
};

// The exit status of a child that could not set itself up; its test is skipped.
constexpr int CHILD_SKIPPED = 77;

// Runs the program with these arguments, each one whole, in the current
// folder with input on its standard input, and waits for it to end.
child_result run_program(const std::string& program, const std::vector<std::string>& args, std::string_view input = "");
