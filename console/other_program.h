// Running another program, as --git-setup and --merge ask git, and naming
// this one so that another program can run it.
#pragma once

#include <string>
#include <vector>

// Runs args[0], found as the shell finds a command, with the rest as its
// arguments (no shell reads them), its standard input empty, what it says on
// standard error dropped (the caller words what went wrong); its standard
// output is given in out. Its exit status, or
// -1 where it could not be run at all or did not end by itself.
int run_program(const std::vector<std::string>& args, std::string& out);

// The absolute path of this program's own file, or empty where the system
// cannot tell it.
std::string own_program_path();
