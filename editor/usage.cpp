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
        "/l FILE　　　　　　　rida.iniのかわりにFILEから読み込み、FILEにセーブする\n"
        "-h　　　　　　　　　 /?と同じ\n"
        "--export [FILE]　　　FILE（rida.ini、-は標準入力）をCSVで標準出力に書き出す\n"
        "--export --excel　　 表計算ソフト用のCSV（BOM付きUTF-8、CRLF）で書き出す\n"
        "--import CSV [FILE]　CSVで変えた値をFILE（rida.ini）にセーブする\n"
        "--check [FILE]　　　 FILE（rida.ini、-は標準入力）を調べる\n"
        "--map [FILE]　　　　 国のつながりをGraphvizのDOTで書き出す\n"
        "--merge BASE OURS THEIRS\n"
        "　　　　　　　　　　 THEIRSがBASEから変えた値をOURSに入れる（gitのマージ用）\n"
        "--diff A B　　　　　 AとBで違う値を一覧にする\n"
        "--textconv FILE　　　FILEを何が入っていてもテキストで書き出す（git diff用）\n"
        "--help　　　　　　　 この画面\n"
        "--version　　　　　　バージョンを表示する\n");
    return text;
}

const std::string& keys_text() {
    static const std::string text = cp932(
        "\n"
        "表のキー\n"
        "←→↑↓　　　　　　 項目を選ぶ（テンキーの4 6 8 2も）\n"
        "Home End　　　　　　 行の最初と最後の項目（テンキーの7 1も）\n"
        "Ctrl-Home Ctrl-End　 最初の行の最初の項目、最後の行の最後の項目\n"
        "PageUp PageDown　　　一画面ぶん上と下の行（テンキーの9 3も）\n"
        "Space Enter F2　　　 選んだ項目に値を入力する\n"
        "s S Ctrl-S　　　　　 セーブする（ファイルがあれば1で上書き、2でやめる）\n"
        "u　　　　　　　　　　入力した値を元に戻す\n"
        "Ctrl-R　　　　　　　 元に戻した値をもう一度入れる\n"
        "Ctrl-L　　　　　　　 画面を描き直す\n"
        "Esc　　　　　　　　　終わる\n"
        "\n"
        "入力中のキー\n"
        "Enter　　　　　　　　値を入れる（/だけで取り消す）\n"
        "↑ F3　　　　　　　　今の値を呼び出す\n"
        "← → Home End　　　 カーソルを動かす\n"
        "Delete Backspace　　 カーソルの位置と前の文字を消す\n"
        "Ctrl-U　　　　　　　 行全体を消す\n");
    return text;
}

std::string version_text() { return "zerariri " ZERARIRI_VERSION "\n"; }
