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
