// What git says of the folder the program runs in, asked of git itself, so
// that every layout it knows (worktrees, GIT_DIR, submodules) is seen.
#pragma once

#include <string>

enum class git_place { no_git, outside, work_tree };
// Whether git can be run, and whether the current folder is in a work tree.
git_place where_git_is();

// Whether git is replaying commits onto another branch (a rebase), where
// "ours" is the branch replayed onto and "theirs" the user's own commit.
bool git_is_rebasing();

// text quoted for the shell that git runs its drivers through: in single
// quotes, each single quote inside written as '\''.
std::string shell_quoted(const std::string& text);
