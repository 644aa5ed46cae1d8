#include "editor/file_prompts.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/message_row.h"
#include "data/data_file.h"
#include "data/file_outcome.h"
#include "data/file_read.h"
#include "data/table_origin.h"
#include "editor/kept_copies.h"
#include "editor/undo_history.h"
#include "text/cp932.h"
#include "text/messages.h"
#include "text/shortened.h"

namespace {

constexpr int OUTCOME_TICKS = 10;  // how long a save's outcome is held in sight: 0.55 s of 18.2 Hz ticks

// A question names the file as the screen can show it, and stays on the
// prompt row: of a longer name, the end.
std::string question_about_file(const table_file& file, msg question) {
    const std::string& asks = screen_message(question);
    const std::size_t room = SCREEN_COLS - (asks.size() - 2);  // without its %s
    return filled(asks, {end_within(name_to_cp932(file.name), room)});
}

std::string overwrite_question(const table_file& file) { return question_about_file(file, msg::ask_overwrite); }

std::string changed_question(const table_file& file) { return question_about_file(file, msg::ask_overwrite_changed); }

// The built-in table over a data file it did not come from says so: a mod
// is replaced by the defaults. Over one that holds the built-in scenario
// itself, or what the save would write, the usual question does.
std::string question_before_replacing(const table_file& file) {
    if (file.source == table_source::data_file) return overwrite_question(file);
    scenario_image image;
    file_stamp seen;
    const bool read = read_data_file(file, image, seen).ok();
    const std::string bytes = read ? image_bytes(image) : "";
    const bool no_mod = read && (bytes == image_bytes(built_in_scenario()) || bytes == tables_image());
    return no_mod ? overwrite_question(file) : question_about_file(file, msg::ask_overwrite_not_loaded);
}

bool confirmed(int row, const std::string& question) {
    return ask_yes_no(row, question, false) == answer::yes;  // the end of input answers no
}

bool changed_confirmed(editor_state& state, int row) {
    const std::string question = changed_question(state.file);
    state.asked_columns = question.size();
    return confirmed(row, question);
}

// The ideographic spaces that follow each outcome's message on the prompt
// row, as the screen has always written them there: with its words, the
// columns it covers (the Japanese ones cover the question about rida.ini,
// some a few columns more); a longer question is covered all the same. No
// default: a new outcome does not compile until it is given its blanks.
std::size_t blanks_after(file_result result) {
    switch (result) {
        case file_result::cannot_open:
        case file_result::changed: return 10;  // changed is asked about, never shown
        case file_result::cannot_write: return 9;
        case file_result::not_synced: return 4;
        case file_result::done: return 13;
        case file_result::cannot_read:
        case file_result::too_short:
        case file_result::too_long: break;  // a save does not read
    }
    return 0;
}

void show_outcome(const editor_state& state, int row, const file_outcome& outcome) {
    std::string text = screen_text(outcome);
    // What a failed save found missing, after its words, where the row has room.
    if (const std::string missing = missing_screen_words(outcome);
        !missing.empty() && text.size() + 1 + missing.size() <= SCREEN_COLS) {
        text += " " + missing;
    }
    const std::size_t own = text.size() + blanks_after(outcome.result) * IDEOGRAPHIC_SPACE_COLUMNS;
    put_message(row, text, std::max({own, overwrite_question(state.file).size(), state.asked_columns}));
}

}  // namespace

std::string save_blank(const editor_state& state) {
    return covering("", std::max(overwrite_question(state.file).size(), state.asked_columns));
}

namespace {

// Asks, saves and shows the outcome; false where the user kept the file as
// it is and nothing was saved.
bool saved_after_asking(editor_state& state, int row) {
    state.asked_columns = 0;
    table_file& file = state.file;
    const bool changed = data_file_changed(file);
    if (changed ? !changed_confirmed(state, row)
                : file_exists(file.name) && !confirmed(row, question_before_replacing(file))) {
        if (changed) note_their_file_kept(file);
        return false;
    }
    // Compared again under the save's lock: another program may write while
    // the question stands.
    file_outcome outcome = save_tables(file, changed);
    if (outcome.result == file_result::changed) {
        if (!changed_confirmed(state, row)) {
            note_their_file_kept(file);
            return false;
        }
        outcome = save_tables(file, true);
    }
    show_outcome(state, row, outcome);
    if (outcome.ok()) kept_copy_saved(state.kept);
    return true;
}

}  // namespace

void save_data(editor_state& state, int row, const std::function<void()>& redraw) {
    const bool saved = saved_after_asking(state, row);
    if (redraw) redraw();
    if (saved) wait_ticks(OUTCOME_TICKS);
}

namespace {

// A load's refusal on the prompt row: its words, then those of standard
// error, the file and why; where that is wider than the row, its end.
std::string load_refusal(const file_outcome& read) {
    return end_within(screen_text(read) + " " + name_to_cp932(read.path) + ": " + name_to_cp932(reason_words(read)),
                      SCREEN_COLS);
}

}  // namespace

bool offer_kept_copy(editor_state& state, int row) {
    const found_copy found = find_kept_copies(state.kept, state.file);
    if (found.count == 0) return false;
    // With the count, in fewer words, to leave the name its room.
    const std::string others = std::to_string(found.count - 1);
    const std::string asks = found.count == 1 ? screen_message(msg::ask_take_kept_copy)
                                              : filled(screen_message(msg::ask_take_kept_copies), {"%s", others});
    const std::size_t room = SCREEN_COLS - (asks.size() - 2);  // without its %s
    const answer answered = ask_yes_no(row, filled(asks, {end_within(name_to_cp932(found.shown), room)}), true);
    put_message(row, std::string(SCREEN_COLS, ' '));
    if (answered != answer::yes) {
        leave_kept_copy(state.kept);
        return false;
    }
    take_kept_copy(state.kept, state.undo, state.file);
    return true;
}

bool load_after_asking(editor_state& state, int row) {
    const std::string& question = screen_message(msg::ask_load);
    const std::string blank(SCREEN_COLS, ' ');
    scenario_image image;
    file_stamp seen;
    file_outcome read = read_data_file(state.file, image, seen);
    put_message(row, blank);
    if (read.ok() && tables_changed(state.file)) {
        const answer answered = ask_yes_no(row, question, true);
        put_message(row, blank);
        if (answered != answer::yes) return false;
        // Read again: another program may have written the file while the question stood.
        read = read_data_file(state.file, image, seen);
    }
    if (!read.ok()) {
        put_message(row, load_refusal(read));
        return false;
    }
    use_data_file_image(state.file, image, seen);
    forget_changes(state.undo);  // undo goes back to the file as loaded, no further
    forget_kept_copy(state.kept);
    return true;
}
