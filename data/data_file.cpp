#include "data/data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/cp932.h"
#include "console/terminal.h"
#include "data/file_read.h"
#include "data/file_write.h"
#include "data/scenario_image.h"
#include "data/table_origin.h"
#include "data/tables.h"
#include "editor/view_state.h"

namespace {

bool overwrite_confirmed() {
    static const std::string question = cp932("rida.iniを上書きしますか？(Yes=1/No=2)");
    set_cursor(0, prompt_row);
    put_text(question);
    for (;;) {
        const int c = console_getch();
        if (c == '1') return true;
        if (c == '2' || c < 0) return false;  // the end of input answers no
    }
}

// What each outcome shows, padded with ideographic spaces to cover the question.
// No default: a new outcome does not compile until it is given its message.
const std::string& outcome_message(write_result result) {
    static const std::string cannot_open = cp932("セーブできません。　　　　　　　　　　");
    static const std::string cannot_write = cp932("ファイルを作れません。　　　　　　　　　");
    static const std::string written = cp932("セーブしました。　　　　　　　　　　　　　");
    switch (result) {
        case write_result::cannot_open: return cannot_open;
        case write_result::cannot_write: return cannot_write;
        case write_result::written: return written;
    }
    return cannot_write;
}

}  // namespace

bool file_exists(const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 || errno != ENOENT;
}

std::string cannot_read_line(const char* name) { return name + cp932_to_locale(cp932("を読めません")); }

std::string short_file_line() { return cp932_to_locale(cp932("ファイルを読めません。")); }

bool load_data() {
    if (!load_image(DATA_FILE_NAME, read_file, stdout)) return false;
    set_table_origin(table_source::data_file);
    return true;
}

bool load_image(const char* name, bool (*read)(const char*, std::string&, std::size_t), std::FILE* out) {
    // Read whole before either table changes; bytes past the image are not looked at.
    std::string image;
    if (!read(name, image, IMAGE_SIZE)) {
        print_text(out, cannot_read_line(name) + "\n");
        return false;
    }
    if (image.size() < IMAGE_SIZE) {
        print_text(out, short_file_line() + "\n");
        return false;
    }
    image_to_tables(image.data());
    return true;
}

void save_data() {
    if (file_exists(DATA_FILE_NAME) && !overwrite_confirmed()) return;
    const write_result result = write_file(DATA_FILE_NAME, tables_image());
    if (result == write_result::written) set_table_origin(table_source::data_file);
    set_cursor(0, prompt_row);
    put_text(outcome_message(result));
    wait_ticks(10);
}
