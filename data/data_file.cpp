#include "data/data_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/message_row.h"
#include "console/terminal.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "data/image_read.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "text/cp932.h"
#include "text/visible_text.h"

namespace {

const char* file_name = "rida.ini";
constexpr std::size_t SAVE_BLANK_BYTES = 38;  // the question about rida.ini: 19 ideographic spaces

// A question names the file as the screen can show it, and stays on the
// prompt row: of a longer name, "..." and as much of its end as fits.
std::string question_about_file(const std::string& asks) {
    const std::string name = name_to_cp932(file_name);
    const std::size_t room = SCREEN_COLS - asks.size();
    if (name.size() <= room) return name + asks;
    static const std::string cut = "...";
    std::size_t from = 0;
    while (name.size() - from > room - cut.size()) from += is_lead_byte(static_cast<unsigned char>(name[from])) ? 2 : 1;
    return cut + name.substr(from) + asks;
}

std::string overwrite_question() {
    static const std::string asks = cp932("を上書きしますか？(Yes=1/No=2)");
    return question_about_file(asks);
}

std::string changed_question() {
    static const std::string asks = cp932("は他のプログラムが変更しました。上書きしますか？(Yes=1/No=2)");
    return question_about_file(asks);
}

// The columns of the changed-file question where this save asked it, which
// its message and blank cover as they cover the overwrite question.
std::size_t asked_columns = 0;

bool confirmed(const std::string& question) {
    return ask_yes_no(question, false) == answer::yes;  // the end of input answers no
}

bool changed_confirmed() {
    const std::string question = changed_question();
    asked_columns = question.size();
    return confirmed(question);
}

// The last save's outcome, and the tables it was for.
struct save_report {
    bool made = false;
    write_outcome outcome{write_result::written};
    scenario_image tables{};
};
save_report last_save;

void note_outcome(const write_outcome& outcome) { last_save = {true, outcome, scenario_tables}; }

// What each outcome shows, and the columns it covers on the prompt row: the
// question about rida.ini, some a few more, as the screen has always shown
// them; a longer question is covered all the same.
// No default: a new outcome does not compile until it is given its message.
struct outcome {
    std::string text;
    std::size_t columns;
};
const outcome& outcome_of(write_result result) {
    static const outcome cannot_open{cp932("セーブできません。"), 38};
    static const outcome cannot_write{cp932("ファイルを作れません。"), 40};
    static const outcome not_synced{cp932("セーブしましたが同期できません。"), 40};
    static const outcome written{cp932("セーブしました。"), 42};
    switch (result) {
        case write_result::cannot_open:
        case write_result::changed: return cannot_open;  // asked about, never shown
        case write_result::cannot_write: return cannot_write;
        case write_result::not_synced: return not_synced;
        case write_result::written: return written;
    }
    return cannot_write;
}

void show_outcome(write_result result) {
    const outcome& shown = outcome_of(result);
    put_message(shown.text, std::max({shown.columns, overwrite_question().size(), asked_columns}));
}

}  // namespace

const char* data_file_name() { return file_name; }
void set_data_file_name(const char* name) { file_name = name; }

std::string save_blank() {
    return covering("", std::max({SAVE_BLANK_BYTES, overwrite_question().size(), asked_columns}));
}

const write_outcome* last_save_outcome() {
    const bool still = last_save.made && std::memcmp(&last_save.tables, &scenario_tables, IMAGE_SIZE) == 0;
    return still ? &last_save.outcome : nullptr;
}

namespace {

// What a failed load says before the table screen, on standard output, as
// it always has: the file cannot be opened (named as given), or is too short.
std::string cannot_read_line(const char* name) { return visible_text(name) + cp932_to_locale(cp932("を読めません")); }
std::string short_file_line() { return cp932_to_locale(cp932("ファイルを読めません。")); }

// The same on the message row, followed by the line that standard error gets,
// the file and why; where that is wider than the row, "..." and its end.
std::string load_failure_message(const char* name, const image_read& read) {
    const std::string said = read.outcome == image_read::result::too_short
                                 ? cp932("ファイルを読めません。")
                                 : name_to_cp932(name) + cp932("を読めません");
    const std::string text = said + " " + name_to_cp932(name) + ": " + name_to_cp932(read.reason);
    if (text.size() <= SCREEN_COLS) return text;
    static const std::string cut = "...";
    std::size_t from = 0;
    while (text.size() - from > SCREEN_COLS - cut.size()) from += char_size_at(text, from);
    return cut + text.substr(from);
}

}  // namespace

bool load_data() {
    scenario_image image;
    const image_read read = read_image_file(file_name, image);
    if (!read.loaded()) {
        const bool opened = read.outcome == image_read::result::too_short;
        print_text(stdout, (opened ? short_file_line() : cannot_read_line(file_name)) + "\n");
        std::fflush(stdout);  // first, where both go to one terminal
        print_text(stderr, read_failure_line(file_name, read.reason));
        return false;
    }
    use_data_file_image(image);
    return true;
}

bool names_data_file(const char* name) {
    std::string nothing;
    if (read_file(name, nothing, 0)) return true;
    return errno != ENOENT && errno != ENOTDIR && errno != EINVAL;
}

bool read_data_file(scenario_image& image, std::string& why_not) {
    const image_read read = read_image_file(file_name, image);
    if (!read.loaded()) why_not = load_failure_message(file_name, read);
    return read.loaded();
}

void use_data_file_image(const scenario_image& image) {
    scenario_tables = image;
    set_table_origin(table_source::data_file);
}

void save_data(void (*shown)()) {
    asked_columns = 0;
    const file_stamp seen = origin_file();
    file_stamp now;
    const bool changed = seen.known && stamp_file(file_name, now) && stamp_differs(seen, now);
    const write_outcome kept_theirs{write_result::changed, write_problem::changed};
    if (changed ? !changed_confirmed() : file_exists(file_name) && !confirmed(overwrite_question())) {
        if (changed) note_outcome(kept_theirs);
        if (shown != nullptr) shown();
        return;
    }
    // Looked up after the question, and compared again under the save's lock:
    // another program may write while the question stands.
    write_outcome outcome = write_file(file_name, tables_image(), changed ? nullptr : &seen);
    if (outcome.result == write_result::changed) {
        if (!changed_confirmed()) {
            note_outcome(kept_theirs);
            if (shown != nullptr) shown();
            return;
        }
        outcome = write_file(file_name, tables_image());
    }
    if (outcome.result == write_result::written) set_table_origin(table_source::data_file);
    if (outcome.result == write_result::not_synced) note_data_file_written(tables_image());
    note_outcome(outcome);
    show_outcome(outcome.result);
    if (shown != nullptr) shown();
    wait_ticks(10);
}
