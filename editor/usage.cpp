#include "editor/usage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/message_row.h"
#include "console/terminal.h"
#include "editor/table_screen.h"
#include "editor/text_commands.h"
#include "text/cp932.h"

namespace {

// Text to standard output, or a line on standard error where the device
// refuses it (a full disk, a closed pipe): printing is then no success.
int print(const std::string& text, const char* what) {
    if (print_text(stdout, text) && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "zerariri: cannot write the %s to standard output\n", what);
    return 1;
}

int print_usage(int, char**) { return print(cp932_to_locale(usage_text()), "usage"); }
int print_help(int, char**) { return print(cp932_to_locale(help_text()), "help"); }
int print_version(int, char**) { return print(version_text(), "version"); }

// clang-format off
const program_form forms[] = {
    {{"/?", "?", "-?", "-h"}, "", "使い方を表示する", print_usage},
    {{"/l", "-l"}, "[FILE]", "FILE（rida.ini）を読み込んで開く。セーブもFILEへ", nullptr},
    {{}, "FILE", "FILEがあれば/l FILEと同じ", nullptr},
    {{"--export"}, "[--excel] [FILE]",
     "FILE（rida.ini、-は標準入力）をCSVで書き出す\n"
     "--excel: 表計算ソフト用（BOM付きUTF-8、CRLF）", run_export},
    {{"--import"}, "CSV [FILE]", "CSVで変えた値をFILE（rida.ini）にセーブする", run_import},
    {{"--check"}, "[FILE]", "FILE（rida.ini、-は標準入力）を調べる", run_check},
    {{"--map"}, "[FILE]", "国のつながりをGraphvizのDOTで書き出す", run_map},
    {{"--merge"}, "BASE OURS THEIRS", "THEIRSがBASEから変えた値をOURSへ（gitのマージ用）", run_merge},
    {{"--diff"}, "A B", "AとBで違う値を一覧にする", run_diff},
    {{"--textconv"}, "FILE", "FILEをいつもテキストで書き出す（git diff用）", run_textconv},
    {{"--help"}, "", "この画面", print_help},
    {{"--version"}, "", "バージョンを表示する", print_version},
};
// clang-format on

// The forms and operands, as the first column of --help shows them.
std::string synopsis(const program_form& form) {
    std::string text;
    for (const char* f : form.forms) {
        if (f != nullptr) text += std::string(f) + " ";
    }
    text += form.operands;
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A heading, then a line for each group of keys: their names, and what they
// do from one column on, as the forms above are laid out.
constexpr std::size_t DOES_COLUMN = 21;

std::string key_lines(const char* heading, const std::vector<key_help>& keys) {
    std::string text = cp932(heading);
    std::string names;
    const auto end_line = [&](const char* does) { text += covering(names, DOES_COLUMN) + cp932(does) + "\n"; };
    const char* does = nullptr;
    for (const key_help& k : keys) {
        if (k.does != nullptr) {
            if (does != nullptr) end_line(does);
            names.clear();
            does = k.does;
        }
        names += (names.empty() ? "" : " ") + std::string(k.name);
    }
    if (does != nullptr) end_line(does);
    return text;
}

const std::string& keys_text() {
    // The pointer, and how to leave it to the terminal, after the keys of the table.
    static const std::string text =
        key_lines("\n表のキー\n", table_key_help()) + covering(cp932("クリック"), DOES_COLUMN) +
        cp932("項目を選ぶ（選んだ項目なら入力）、ホイールで行を送る\n") + covering(NO_POINTER_VARIABLE, DOES_COLUMN) +
        cp932("=1でマウスを端末に任せる（文字を選べる）\n") + key_lines("\n入力中のキー\n", line_key_help());
    return text;
}

}  // namespace

std::span<const program_form> program_forms() { return forms; }

const program_form* form_of(const char* arg) {
    for (const program_form& form : forms) {
        for (const char* f : form.forms) {
            if (f != nullptr && std::strcmp(arg, f) == 0) return &form;
        }
    }
    return nullptr;
}

bool asks_for_usage(const char* arg) {
    const program_form* form = form_of(arg);
    return form != nullptr && form->run == print_usage;
}

const std::string& usage_text() {
    static const std::string text = cp932(
        "vudaz　データユーティリティ\n"
        "Usage : ZERARIRI [/?] [/l]\n"
        "\n"
        "/?　この画面\n"
        "/l　rida.iniからデータを読み込む\n"
        "\n");
    return text;
}

const std::string& help_text() {
    static const std::string text = [] {
        std::size_t width = 0;
        for (const program_form& form : forms) width = std::max(width, synopsis(form).size());
        // The descriptions start in one column, two beyond the widest synopsis.
        std::string help = usage_text();
        for (const program_form& form : forms) {
            std::string first = synopsis(form);
            const std::string_view lines = form.help;
            for (std::size_t at = 0; at < lines.size();) {
                const std::size_t end = std::min(lines.find('\n', at), lines.size());
                help += covering(first, width + 2) + cp932(lines.substr(at, end - at)) + "\n";
                first.clear();
                at = end + 1;
            }
        }
        return help + keys_text();
    }();
    return text;
}

std::string version_text() { return "zerariri " ZERARIRI_VERSION "\n"; }
