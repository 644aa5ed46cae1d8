#include "editor/usage.h"

#include "console/cp932.h"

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

const std::string& long_options_text() {
    static const std::string text = cp932(
        "--export [FILE]　　　FILE（rida.ini、-は標準入力）をCSVで標準出力に書き出す\n"
        "--export --excel　　 表計算ソフト用のCSV（BOM付きUTF-8、CRLF）で書き出す\n"
        "--import CSV [FILE]　CSVで変えた値をFILE（rida.ini）にセーブする\n"
        "--check [FILE]　　　 FILE（rida.ini、-は標準入力）を調べる\n"
        "--map [FILE]　　　　 国のつながりをGraphvizのDOTで書き出す\n"
        "--help　　　　　　　 この画面\n"
        "--version　　　　　　バージョンを表示する\n");
    return text;
}

std::string version_text() { return "zerariri " ZERARIRI_VERSION "\n"; }
