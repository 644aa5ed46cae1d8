#include "editor/status_line.h"

#include "console/console.h"
#include "console/cp932.h"
#include "data/data_file.h"
#include "data/file_read.h"
#include "data/table_origin.h"
#include "data/write_problem_words.h"

namespace {

// Only ASCII, kana and kanji: characters every terminal gives the same width.
struct source_text {
    const char* full;
    const char* short_form;  // where the full one leaves no room
};

// The built-in scenario where a data file exists that was not loaded: that is
// where one edit and a save replace a mod with the defaults.
const source_text built_in_beside_file = {"内蔵データ(%s未読込 /lで読込)", "内蔵データ(%s未読込)"};
const source_text built_in = {"内蔵データ", "内蔵データ"};
const source_text from_file = {"%s", "%s"};

// The data file's name goes in as the screen can show it.
std::string with_file_name(const char* format) {
    std::string text = cp932(format);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name_to_cp932(data_file_name()));
    return text;
}

const source_text& source() {
    if (table_origin() == table_source::data_file) return from_file;
    return file_exists(data_file_name()) ? built_in_beside_file : built_in;
}

// How the last save ended, while the tables are as it left them: a failure
// with its reason. A success needs no words: the file's name stands first.
std::string outcome_text() {
    const write_outcome* last = last_save_outcome();
    if (last == nullptr || last->result == write_result::written) return "";
    const char* what = last->result == write_result::changed      ? "保存せず:"
                       : last->result == write_result::not_synced ? "同期失敗:"
                                                                  : "保存失敗:";
    return " " + cp932(std::string(what) + words_for(last->problem).screen);
}

std::string rule_text(const field_def& field) {
    const std::string max = std::to_string(field.max);
    if (field.kind == field_kind::number) {
        return cp932(std::to_string(field.min) + "から" + max + "まで Enter:確定 /:取消");
    }
    return cp932(max + "バイト(全角" + std::to_string(field.max / 2) + "字)まで Enter:確定 /:取消");
}

// The first bytes of text that fit in width columns, cut at a whole character.
std::string cut_to(std::string text, std::size_t width) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t size = char_size_at(text, i);
        if (i + size > width) break;
        i += size;
    }
    text.resize(i);
    return text;
}

}  // namespace

std::string status_text(const field_def* typing) {
    static const std::string changed = cp932("未保存"), unchanged = cp932("変更無");
    static const std::string keys = cp932("矢印:選択 Space:入力 s:保存 Esc:終了");
    const std::string rest = " " + (tables_changed() ? changed : unchanged) +
                             (typing != nullptr ? " " + rule_text(*typing) : outcome_text() + " " + keys);
    const source_text& from = source();
    std::string text = with_file_name(from.full) + rest;
    if (text.size() > STATUS_WIDTH) text = with_file_name(from.short_form) + rest;
    return cut_to(text, STATUS_WIDTH);
}

void show_status(const field_def* typing) {
    std::string text = status_text(typing);
    text.resize(STATUS_WIDTH, ' ');
    const screen_model& s = console_screen();
    const int row = screen_last_row();
    bool shown = true;
    for (int col = 0; col < STATUS_WIDTH; ++col) {
        const cell& c = s.row(row)[col];
        shown = shown && c.ch == static_cast<unsigned char>(text[col]) && c.attr == BLANK_ATTR;
    }
    if (shown) return;
    const int col = s.caret_col, caret_row = s.caret_row;
    set_cursor(0, row);
    put_text(text);
    paint_cells(0, row, STATUS_WIDTH, BLANK_ATTR);
    set_cursor(col, caret_row);
}
