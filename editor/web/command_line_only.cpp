// The page runs the program for --export, --import and --map only, and no
// git at all: the commands that only a command line reaches are left out of
// it, which keeps their code out of the page's download.
#include <cstdio>

#include "editor/text_commands.h"

namespace {

int not_in_the_page(const char* option) {
    std::fprintf(stderr, "zerariri: %s is for the command line; the page has none\n", option);
    return 2;
}

}  // namespace

int run_check(int, char**) { return not_in_the_page("--check"); }
int run_merge(int, char**) { return not_in_the_page("--merge"); }
int run_diff(int, char**) { return not_in_the_page("--diff"); }
int run_textconv(int, char**) { return not_in_the_page("--textconv"); }
int run_git_setup(int, char**) { return not_in_the_page("--git-setup"); }
