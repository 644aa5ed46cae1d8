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
    const struct {
        std::string option, shown;
    } cases[] = {
        {"--exprot", "--exprot"},
        {"--", "--"},
        {"--help=x", "--help=x"},
        {"--export-all", "--export-all"},
        {"--北", "--北"},
        // What a terminal would act on is shown, never sent: a title, a bell,
        // CSI as UTF-8's C1 control and as the single byte 0x9B.
        {"--\x1b]0;x\x07", "--\\x1b]0;x\\x07"},
        {"--\u009b2J", "--\\x9b2J"},
        {"--\x9b"
         "2J\x85",
         "--\\x9b2J\\x85"},
    };
    for (const auto& c : cases) {
        const child_result r = run_editor({c.option, "rida.ini"});
        EXPECT_EQ(r.status, 2) << c.shown;
        EXPECT_EQ(r.out, "") << c.shown;
        EXPECT_EQ(r.err, "zerariri: unknown option " + c.shown + "\n" + usage_utf8) << c.shown;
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
