#include "data/file_outcome.h"

#include <cerrno>
#include <cstring>

#include "data/scenario_image.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "text/visible_text.h"

file_outcome read_outcome(const char* path, bool read) {
    return read ? file_outcome{file_result::done, path} : cannot_read(path, errno);
}

file_outcome cannot_read(const char* path, int error) {
    file_outcome outcome{file_result::cannot_read, path};
    outcome.error = error;
    return outcome;
}
file_outcome too_short(const char* path, std::uint64_t size) {
    file_outcome outcome{file_result::too_short, path};
    outcome.size = size;
    return outcome;
}
file_outcome too_long(const char* path, std::uint64_t limit) {
    file_outcome outcome{file_result::too_long, path};
    outcome.size = limit;
    return outcome;
}

namespace {

// Each reason of a failed write in the words of each place that tells it: a
// few on the status line, a phrase on standard error.
struct problem_words {
    msg screen;
    const char* error;
};

// No default in the switches below: a new outcome or reason does not compile
// until it has its words.
const problem_words& words_for(write_problem problem) {
    static const problem_words none{msg::problem_io_error, ""};  // never shown
    static const problem_words no_permission{msg::problem_no_permission, "no permission"};
    static const problem_words read_only{msg::problem_read_only, "read-only"};
    static const problem_words disk_full{msg::problem_disk_full, "disk full"};
    static const problem_words too_large{msg::problem_too_large, "file too large for the limit"};
    static const problem_words not_a_file{msg::problem_not_a_file, "not a regular file"};
    static const problem_words busy{msg::problem_busy, "another save is under way"};
    static const problem_words held{msg::problem_held, "held open by another program"};
    static const problem_words io_error{msg::problem_io_error, "I/O error"};
    static const problem_words changed{msg::problem_changed, "changed by another program"};
    switch (problem) {
        case write_problem::none: return none;
        case write_problem::no_permission: return no_permission;
        case write_problem::read_only: return read_only;
        case write_problem::disk_full: return disk_full;
        case write_problem::too_large: return too_large;
        case write_problem::not_a_file: return not_a_file;
        case write_problem::busy: return busy;
        case write_problem::held: return held;
        case write_problem::io_error: return io_error;
        case write_problem::changed: return changed;
    }
    return io_error;
}

std::string read_error_reason(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such file";
        case EINVAL: return "not a regular file";
        case EACCES:
        case EPERM: return "permission denied";
        default: return std::strerror(error);
    }
}

// What a failed save says on standard error, before the reason's place: a
// reason goes before the first ';' or ':'.
const char* save_failure(file_result result) {
    switch (result) {
        case file_result::cannot_open: return "cannot be opened for writing; it was left as it was";
        case file_result::cannot_write: return "could not be saved; a step of the writing failed";
        case file_result::not_synced:
            return "holds the new data, but its folder could not be synced: a crash may still lose the change";
        case file_result::changed: return "was changed by another program since it was read; it was left as it was";
        case file_result::done:
        case file_result::cannot_read:
        case file_result::too_short:
        case file_result::too_long: return "";
    }
    return "";
}

bool is_write(file_result result) { return *save_failure(result) != '\0'; }

}  // namespace

screen_said screen_words(const file_outcome& outcome) {
    switch (outcome.result) {
        case file_result::done: return {false, screen_message(msg::said_saved)};
        case file_result::cannot_read: return {true, screen_message(msg::said_cannot_read)};
        case file_result::too_short:
        case file_result::too_long: return {false, screen_message(msg::said_cannot_read_file)};
        case file_result::cannot_open:
        case file_result::changed: return {false, screen_message(msg::said_cannot_save)};
        case file_result::cannot_write: return {false, screen_message(msg::said_cannot_write)};
        case file_result::not_synced: return {false, screen_message(msg::said_not_synced)};
    }
    return {};
}

std::string screen_text(const file_outcome& outcome) {
    const screen_said said = screen_words(outcome);
    return said.named ? filled(said.text, {name_to_cp932(outcome.path)}) : said.text;
}

std::string status_words(const file_outcome& outcome) {
    if (outcome.ok()) return {};
    const msg what = outcome.result == file_result::changed      ? msg::status_not_saved
                     : outcome.result == file_result::not_synced ? msg::status_not_synced
                                                                 : msg::status_save_failed;
    const std::string why = outcome.problem == write_problem::none ? ""
                                                                   : screen_message(words_for(outcome.problem).screen);
    return filled(screen_message(what), {why});
}

std::string reason_words(const file_outcome& outcome) {
    switch (outcome.result) {
        case file_result::done: return {};
        case file_result::cannot_read: return read_error_reason(outcome.error);
        case file_result::too_short:
            return std::to_string(outcome.size) + " bytes, fewer than " + std::to_string(IMAGE_SIZE);
        case file_result::too_long: return "longer than " + std::to_string(outcome.size) + " bytes";
        case file_result::cannot_open:
        case file_result::cannot_write:
        case file_result::not_synced:
        case file_result::changed: break;
    }
    std::string line = save_failure(outcome.result);
    if (outcome.problem != write_problem::none && outcome.problem != write_problem::changed) {
        line.insert(line.find_first_of(";:"), std::string(" (") + words_for(outcome.problem).error + ")");
    }
    return line;
}

std::string error_line(const file_outcome& outcome) {
    const std::string program = is_write(outcome.result) ? "zerariri: " : "";
    return visible_text(program + outcome.path + ": " + reason_words(outcome)) + "\n";
}
