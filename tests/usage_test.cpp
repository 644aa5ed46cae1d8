#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "console/cp932.h"
#include "editor/usage.h"
#include "work_dir.h"

namespace {

const std::string usage_utf8 =
    "vudaz　データユーティリティ\n"
    "Usage : ZERARIRI [/?] [/l]\n"
    "\n"
    "/?　この画面\n"
    "/l　rida.iniからデータを読み込む\n"
    "\n";

TEST(Usage, FiveLinesAndOneMoreNewlineInCodePage932) {
    const std::string& text = usage_text();
    EXPECT_EQ(text, cp932(usage_utf8));
    EXPECT_EQ(text.substr(text.find("\n/?") + 1, 4), "/?\x81\x40");  // the ideographic space
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

struct run_result {
    int status;
    std::string out, err;
};

// Runs the editor with no terminal in a folder of its own: standard input from
// /dev/null, output captured.
run_result run_editor(const std::string& args, const char* lang = "C.UTF-8") {
    const work_dir dir{"zerariri-usage"};
    const std::string err_path = (dir.path() / "stderr.txt").string();
    const std::string command = std::string("LANG=") + lang + " LC_ALL=" + lang + " " ZERARIRI_BINARY " " + args +
                                " </dev/null 2>" + err_path;
    FILE* p = popen(command.c_str(), "r");
    run_result r{};
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    r.status = WEXITSTATUS(pclose(p));
    if (FILE* e = std::fopen(err_path.c_str(), "r")) {
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, e)) > 0;) r.err.append(buf, n);
        std::fclose(e);
    }
    return r;
}

TEST(CommandLine, HelpOptionsPrintTheUsageInTheLocalesEncoding) {
    for (const char* option : {"'/?'", "'?'", "'-?'", "'-h'", "'/?' '/l'"}) {
        const run_result r = run_editor(option);
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out, usage_utf8) << option;
        EXPECT_EQ(r.err, "") << option;
    }
    EXPECT_EQ(run_editor("'/?'", "C").out, usage_utf8);  // a plain C locale reads as UTF-8
}

TEST(CommandLine, AnUnknownLongOptionIsNamedWithTheUsageAndExitStatus2) {
    for (const char* option : {"--exprot", "--", "--help=x", "--export-all"}) {
        const run_result r = run_editor(std::string("'") + option + "' rida.ini");
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(r.err, std::string("zerariri: unknown option ") + option + "\n" + usage_utf8) << option;
    }
}

TEST(CommandLine, TableScreenWithoutATerminalIsOneLineOnStandardError) {
    for (const char* args : {"", "'/L'", "'-L'", "'/?x'", "'x' '/?'", "'-x'", "'myscenario.ini'"}) {
        const run_result r = run_editor(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, "zerariri: the table screen needs a terminal on standard input and output\n") << args;
    }
}

}  // namespace
