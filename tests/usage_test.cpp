#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/cp932.h"
#include "editor/usage.h"
#include "linux/forked_child.h"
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

// Runs the editor with no terminal in a folder of its own: standard input
// empty, output captured.
child_result run_editor(const std::vector<std::string>& args, const char* lang = "C.UTF-8") {
    const work_dir dir{"zerariri-usage"};
    return run_child([&]() -> int {
        setenv("LANG", lang, 1);
        setenv("LC_ALL", lang, 1);
        exec_program(ZERARIRI_BINARY, args);
    });
}

TEST(CommandLine, HelpOptionsPrintTheUsageInTheLocalesEncoding) {
    for (const std::vector<std::string>& option :
         {std::vector<std::string>{"/?"}, {"?"}, {"-?"}, {"-h"}, {"/?", "/l"}}) {
        const child_result r = run_editor(option);
        EXPECT_EQ(r.status, 0) << option[0];
        EXPECT_EQ(r.out, usage_utf8) << option[0];
        EXPECT_EQ(r.err, "") << option[0];
    }
    EXPECT_EQ(run_editor({"/?"}, "C").out, usage_utf8);  // a plain C locale reads as UTF-8
}

TEST(CommandLine, AnUnknownLongOptionIsNamedWithTheUsageAndExitStatus2) {
    for (const char* option : {"--exprot", "--", "--help=x", "--export-all"}) {
        const child_result r = run_editor({option, "rida.ini"});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(r.err, std::string("zerariri: unknown option ") + option + "\n" + usage_utf8) << option;
    }
}

TEST(CommandLine, TableScreenWithoutATerminalIsOneLineOnStandardError) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"/L"}, {"-L"}, {"/?x"}, {"x", "/?"}, {"-x"}, {"myscenario.ini"}}) {
        const std::string what = args.empty() ? "no arguments" : args[0];
        const child_result r = run_editor(args);
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, "zerariri: the table screen needs a terminal on standard input and output\n") << what;
    }
}

}  // namespace
