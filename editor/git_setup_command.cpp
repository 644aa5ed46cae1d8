#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/other_program.h"
#include "data/data_file_name.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "editor/command_io.h"
#include "editor/emergency_copy.h"
#include "editor/git_repository.h"
#include "editor/text_commands.h"

namespace {

// The line that sends rida.ini through the settings below. It is committed
// with the mod, so every clone has it; the settings are not, so each clone
// (or each user, with --global) needs them.
const std::string ATTRIBUTES_LINE = std::string(DEFAULT_DATA_FILE_NAME) + " diff=zerariri merge=zerariri";
// The editor's own files beside rida.ini, and the conflicts a merge leaves.
const std::vector<std::string> IGNORED = {std::string(DEFAULT_DATA_FILE_NAME) + BACKUP_SUFFIX,
                                          std::string(DEFAULT_DATA_FILE_NAME) + COPY_SUFFIX + "*",
                                          std::string(DEFAULT_DATA_FILE_NAME) + CONFLICTS_SUFFIX};

struct setting {
    const char* key;
    std::string value;
};

// git's settings for the lines of --textconv and for --merge. The program
// is named by its own path, so that git finds it wherever it was started
// from; the hunk heading is the CSV's header, the only line that names the
// columns, and a word is a cell.
std::vector<setting> settings() {
    const std::string program = shell_quoted(own_program_path());
    return {
        {"diff.zerariri.textconv", program + " --textconv"},
        {"diff.zerariri.xfuncname", "^国番号,.*$"},
        {"diff.zerariri.wordRegex", "[^,]+"},
        {"merge.zerariri.name", std::string(DEFAULT_DATA_FILE_NAME) + ", cell by cell"},
        {"merge.zerariri.driver", program + " --merge %O %A %B %P"},
    };
}

// Adds each line that file lacks, at its end. What it added goes into added;
// false, with the reason said, where the file could not be read or saved.
bool add_lines(const char* name, const std::vector<std::string>& lines, std::string& added) {
    const looked_up_file file = look_up_file(name);
    std::string text;
    std::uint64_t size = 0;
    if (file_exists(*file)) {
        if (const file_outcome read = read_outcome(name, read_file(*file, text, INPUT_LIMIT + 1, size)); !read.ok()) {
            refuse(read);
            return false;
        }
        if (text.size() > INPUT_LIMIT) {
            refuse(too_long(name, INPUT_LIMIT));
            return false;
        }
    }
    const std::string before = text;
    for (const std::string& line : lines) {
        const std::string padded = "\n" + text;
        if (padded.find("\n" + line + "\n") != std::string::npos || padded.ends_with("\n" + line)) continue;
        if (!text.empty() && !text.ends_with('\n')) text += '\n';
        text += line + "\n";
        added += (added.empty() ? "" : " ") + line;
    }
    if (text == before) return true;
    // Compared with what was read, so that an edit made meanwhile is not lost.
    const file_stamp read = stamp_of_read(before, before.size());
    file_outcome saved = write_file(*file, text, file_exists(*file) ? &read : nullptr, old_file::drop);
    name_file(saved, name);
    if (!saved.ok()) refuse(saved);
    return saved.ok();
}

// Sets each setting where git does not have it so; what it set goes into changed.
bool configure(const char* scope, std::vector<std::string>& changed) {
    for (const setting& s : settings()) {
        std::string now;
        if (run_program({"git", "config", scope, "--get", s.key}, now) == 0 && now == s.value + "\n") continue;
        std::string out;
        if (run_program({"git", "config", scope, "--replace-all", s.key, s.value}, out) != 0) {
            std::fprintf(stderr, "zerariri: git config %s %s could not be set\n", scope, s.key);
            return false;
        }
        changed.push_back(std::string("git config ") + scope + " " + s.key + " " + s.value);
    }
    return true;
}

}  // namespace

int run_git_setup(int count, char** args) {
    const bool global = count == 1 && std::string_view(args[0]) == "--global";
    if (count > (global ? 1 : 0)) return usage_error("--git-setup [--global]");
    const git_place place = where_git_is();
    if (place == git_place::no_git) {
        std::fputs("zerariri: git could not be run: is it installed?\n", stderr);
        return 1;
    }
    if (place != git_place::work_tree && !global) {
        std::fputs(
            "zerariri: not in a git work tree: run --git-setup in a clone of the mod, or --git-setup "
            "--global once for every repository of yours\n",
            stderr);
        return 1;
    }
    std::vector<std::string> changed;
    if (place == git_place::work_tree) {
        std::string attributes, ignored;
        if (!add_lines(".gitattributes", {ATTRIBUTES_LINE}, attributes) || !add_lines(".gitignore", IGNORED, ignored)) {
            return 1;
        }
        if (!attributes.empty()) changed.push_back(".gitattributes: added " + attributes + " (commit it with the mod)");
        if (!ignored.empty()) changed.push_back(".gitignore: added " + ignored);
    }
    if (!configure(global ? "--global" : "--local", changed)) return 1;
    std::string said;
    for (const std::string& line : changed) said += line + "\n";
    if (said.empty())
        said = std::string("git is set up for rida.ini ") + (global ? "for you" : "here") +
               " already; nothing changed\n";
    if (!write_to_stdout(said)) {
        std::fputs("zerariri: cannot write what was set up to standard output\n", stderr);
        return 1;
    }
    return 0;
}
