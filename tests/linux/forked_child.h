// A child that is a copy of the test process, for what the test process itself
// must not do (drop its privileges, mount a file system, limit its file size)
// before it runs a program or a function of the product.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"

// Runs body in a forked child, input on its standard input and its standard
// output and error read back; what body returns is the child's exit status.
child_result run_child(const std::function<int()>& body, std::string_view input = "");

// Replaces the child with the program (a path, or a name found on PATH).
[[noreturn]] void exec_program(const std::string& program, const std::vector<std::string>& args);
