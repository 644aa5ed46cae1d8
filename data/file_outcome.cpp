/*
 * Makes outcomes of reads and saves and puts them into words, for the screen and for standard
 * error. An outcome is built from a result and an errno value, then given its path, which also
 * finds out what part of the path is missing. The wording functions only read the finished
 * outcome: fault and missing part each select a pair of texts, one for each place, and
 * save_failure supplies the sentence that a save's reason is inserted into. Screen texts come from
 * the message table, with names converted to code page 932; standard error has its English words
 * here.
 */
#include "data/file_outcome.h"

#include <cerrno>
#include <cstring>

#include "data/scenario_image.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "text/visible_text.h"

// On failure errno is read here, so the caller must make no call between the failed read and this
// one that could change it.
file_outcome read_outcome(const char* path, bool read) {
    return read ? file_outcome{file_result::done, path} : cannot_read(path, errno);
}

file_outcome cannot_read(const char* path, int error) {
    file_outcome outcome = failed_with(file_result::cannot_read, error);
    name_file(outcome, path);
    return outcome;
}
// Call this after error is set, since the search for a missing part depends on it. The path is
// stored first because the look-up uses the stored copy. The file system is asked again only for
// ENOENT.
void name_file(file_outcome& outcome, std::string_view path) {
    outcome.path = path;
    if (outcome.error == ENOENT) outcome.missing = missing_part_of(outcome.path.c_str());
}
// Keeps the raw error beside its fault: name_file compares it with ENOENT, and fault_phrase needs
// it where the fault is other.
file_outcome failed_with(file_result result, int error) {
    file_outcome outcome{result, fault_of(error)};
    outcome.error = error;
    return outcome;
}
// Here size is the length the file had; in too_long it is the limit that was passed. reason_words
// words the two accordingly.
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

// Each fault in the words of each place that tells it: a few on the status
// line, a phrase on standard error.
struct fault_said {
    msg screen;
    const char* error;
};

// No default in the switches below: a new outcome or fault does not compile
// until it has its words.
fault_said words_for(file_fault fault) {
    switch (fault) {
        case file_fault::none: return {msg::problem_io_error, ""};  // never shown
        case file_fault::no_such_file: return {msg::problem_no_such_file, "no such file"};
        case file_fault::no_permission: return {msg::problem_no_permission, "no permission"};
        case file_fault::read_only: return {msg::problem_read_only, "read-only"};
        case file_fault::disk_full: return {msg::problem_disk_full, "disk full"};
        case file_fault::over_quota: return {msg::problem_over_quota, "disk quota exceeded"};
        case file_fault::too_large: return {msg::problem_too_large, "file too large for the limit"};
        case file_fault::not_a_file: return {msg::problem_not_a_file, "not a regular file"};
        case file_fault::name_too_long: return {msg::problem_name_too_long, "the name is too long"};
        case file_fault::too_many_links: return {msg::problem_too_many_links, "too many links"};
        case file_fault::too_many_open_files: return {msg::problem_too_many_open_files, "too many open files"};
        case file_fault::names_taken: return {msg::problem_names_taken, "every temporary name is taken"};
        case file_fault::busy: return {msg::problem_busy, "another save is under way"};
        case file_fault::held: return {msg::problem_held, "held open by another program"};
        case file_fault::io_error: return {msg::problem_io_error, "I/O error"};
        case file_fault::other: return {msg::problem_other, "error"};
    }
    // Reached only by a value that is none of the enumerators; a default label would hide a
    // missing case from the compiler.
    return {msg::problem_io_error, ""};
}

// What is missing, in the words of each place: the screen's say the fault's
// too; standard error's follow them, around the name.
struct missing_said {
    msg screen;
    missing_phrase error;
};
// A kind of none falls through to the plain "no such file" message with empty phrases, so adding
// them around a name adds no words.
missing_said words_for(missing_part::kind missing) {
    switch (missing) {
        case missing_part::kind::none: break;
        case missing_part::kind::folder: return {msg::problem_no_folder, {"; the folder \"", "\" is missing"}};
        case missing_part::kind::link_target:
            return {msg::problem_no_link_target, {"; the link's target \"", "\" is missing"}};
    }
    return {msg::problem_no_such_file, {"", ""}};
}
// Both tests are needed: the fault is also no_such_file when just the file itself is absent, and
// then there is no part to name.
bool says_missing(const file_outcome& outcome) {
    return outcome.fault == file_fault::no_such_file && outcome.missing.what != missing_part::kind::none;
}

// The words of standard error, the system's own for an error it has no fault for.
std::string fault_phrase(const file_outcome& outcome) {
    if (outcome.fault == file_fault::other) return std::strerror(outcome.error);
    std::string phrase = words_for(outcome.fault).error;
    if (says_missing(outcome)) {
        const missing_phrase words = missing_words(outcome.missing.what);
        // Gives, for a missing folder a/b: no such file; the folder "a/b" is missing.
        phrase += words.before + visible_text(outcome.missing.name) + words.after;
    }
    return phrase;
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

// The flag named tells whether the text has a place for the file's name. Only cannot_read sets it,
// and screen_text fills the name in only then.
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
    // The two special results are picked out first; any other failure gets the general message.
    const msg what = outcome.result == file_result::changed      ? msg::status_not_saved
                     : outcome.result == file_result::not_synced ? msg::status_not_synced
                                                                 : msg::status_save_failed;
    // A changed file has its own reason whatever the fault says. Without a fault the reason is
    // left empty, which keeps the I/O error text that words_for returns for none off the screen.
    const std::string why = outcome.result == file_result::changed ? screen_message(msg::problem_changed)
                            : outcome.fault == file_fault::none    ? ""
                                                                   : screen_message(words_for(outcome.fault).screen);
    return filled(screen_message(what), {why});
}

// Empty where there is no missing part to name, so a caller can test the result before showing it.
std::string missing_screen_words(const file_outcome& outcome) {
    if (!says_missing(outcome)) return {};
    return filled(screen_message(words_for(outcome.missing.what).screen), {name_to_cp932(outcome.missing.name)});
}

std::string reason_words(const file_outcome& outcome) {
    switch (outcome.result) {
        case file_result::done: return {};
        case file_result::cannot_read: return fault_phrase(outcome);
        case file_result::too_short:
            return std::to_string(outcome.size) + " bytes, fewer than " + std::to_string(IMAGE_SIZE);
        case file_result::too_long: return "longer than " + std::to_string(outcome.size) + " bytes";
        case file_result::cannot_open:
        case file_result::cannot_write:
        case file_result::not_synced:
        case file_result::changed: break;
    }
    std::string line = save_failure(outcome.result);
    // With no_permission, cannot_open becomes "cannot be opened for writing (no permission); it
    // was left as it was". The search has to find a mark, because inserting at npos throws.
    if (outcome.fault != file_fault::none) line.insert(line.find_first_of(";:"), " (" + fault_phrase(outcome) + ")");
    return line;
}

// The pointer is to a string literal, so it stays valid and needs no freeing. For other it gives
// just "error", where fault_phrase asks the system for its text.
const char* fault_words(file_fault fault) { return words_for(fault).error; }
missing_phrase missing_words(missing_part::kind missing) { return words_for(missing).error; }

std::string error_line(const file_outcome& outcome) {
    const std::string program = is_write(outcome.result) ? "zerariri: " : "";
    // The newline is added after visible_text has run, so it is not treated as part of the text. A
    // failed read gives "rida.ini: no such file"; a failed save has the program's name in front.
    return visible_text(program + outcome.path + ": " + reason_words(outcome)) + "\n";
}
