#include "editor/git_repository.h"

#include <vector>

#include "console/other_program.h"
#include "data/file_read.h"

git_place where_git_is() {
    std::string out;
    const int status = run_program({"git", "rev-parse", "--is-inside-work-tree"}, out);
    if (status < 0) return git_place::no_git;
    return status == 0 && out == "true\n" ? git_place::work_tree : git_place::outside;
}

bool git_is_rebasing() {
    // The folders a rebase keeps its state in, each backend its own; "am"
    // uses rebase-apply too, but marks it as its own.
    std::string out;
    if (run_program({"git", "rev-parse", "--git-path", "rebase-merge", "--git-path", "rebase-apply/rebasing"}, out) !=
        0) {
        return false;
    }
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        if (file_exists(out.substr(at, end - at).c_str())) return true;
        at = end + 1;
    }
    return false;
}

std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
