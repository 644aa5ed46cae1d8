/*
 * Writes data files, runs a save with scripted keys, and reads back the file and the prompt row.
 * The save goes through save_with(); prompt_start() and expect_save_asking() then read
 * console_screen() after the console has closed. Relative paths such as rida.ini land in the
 * current directory. The screen model holds CP932 while expected texts are UTF-8, so each
 * comparison converts one side.
 */
#include "data_file_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "console/console.h"
#include "data/data_file.h"
#include "data/table_origin.h"
#include "editor/file_prompts.h"
#include "screen_text.h"
#include "text/cp932.h"

namespace fs = std::filesystem;

bool load_written(std::string_view bytes, table_file& file) {
    write_bytes("rida.ini", bytes);
    return load_data(file).ok();
}

// A file that cannot be opened reads as an empty string, which tests compare with "" for a missing
// one.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& path, std::string_view bytes) {
    // Opening truncates an existing file in place, and the temporary stream closes, flushing the
    // bytes, before this returns.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string patterned_image(std::size_t size) {
    std::string bytes(size, '\0');
    // Byte 0 is 3, byte 1 is 10, and byte 36 wraps from 255 to 4; the pattern repeats every 251
    // bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void save_with(scripted_backend& keys, editor_state& editor) {
    console_open(keys);
    save_data(editor, keys.rows() - 2);  // the prompt row, as the table screen lays it out
    console_close();
}

// file.name points into this object's own string, so the destructor must redirect it before that
// string goes.
named_data_file::named_data_file(table_file& f, const std::string& n) : file(f), name(n) { file.name = name.c_str(); }
named_data_file::~named_data_file() { file.name = DEFAULT_DATA_FILE_NAME; }

void expect_save_asking(const std::string& name, const std::string& question) {
    const fs::path file(std::u8string(name.begin(), name.end()));
    write_bytes(file, tables_image());  // what the built-in table holds: the usual question
    editor_state editor;                // one that never saw the file
    const named_data_file named(editor.file, name);
    scripted_backend keys;
    keys.type("1");
    save_with(keys, editor);
    ASSERT_EQ(keys.waits.size(), 1u) << "asked once, and answered";
    const std::string asked = row_utf8(keys.waits.front(), 23);
    EXPECT_EQ(asked.substr(0, question.size()), question);
    EXPECT_EQ(asked.find_first_not_of(' ', question.size()), std::string::npos) << "beyond the question";
    EXPECT_EQ(read_bytes(file), tables_image());
    const std::string saved = cp932("セーブしました。");
    const std::string message = model_row_text(console_screen(), 23);
    EXPECT_EQ(message.substr(0, saved.size()), saved);
    // The search is by byte, so it skips 0x20 and the bytes E3 and 80 of the ideographic space.
    EXPECT_EQ(utf8(message.substr(saved.size())).find_first_not_of("　 "), std::string::npos) << "the question covered";
    EXPECT_GE(save_blank(editor).size(), cp932(question).size());
    EXPECT_EQ(utf8(save_blank(editor)).find_first_not_of("　 "), std::string::npos);
}

std::string prompt_start(const std::string& expected) {
    constexpr int PROMPT_ROW = 23;
    // The cut is counted in CP932 bytes, two per kanji, before converting.
    return cp932_to_locale(model_row_text(console_screen(), PROMPT_ROW).substr(0, cp932(expected).size()));
}

namespace {

std::string padded(std::string_view text, int ideographic_spaces) {
    std::string utf8(text);
    for (int i = 0; i < ideographic_spaces; ++i) utf8 += "　";
    return utf8;
}

}  // namespace

const std::string QUESTION = "rida.iniを上書きしますか？(Yes=1/No=2)";
const std::string NOT_LOADED_QUESTION = "rida.iniは読み込んでいません。内蔵データで上書きしますか？(Yes=1/No=2)";
// Eight characters and 13 spaces fill 42 columns, enough to cover the 38 of QUESTION.
const std::string SAVED = padded("セーブしました。", 13);
const std::string CANNOT_OPEN = padded("セーブできません。", 10);
const std::string CANNOT_WRITE = padded("ファイルを作れません。", 9);
const std::string NOT_SYNCED = padded("セーブしましたが同期できません。", 4);
