#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "data/tables.h"
#include "data_file_helpers.h"
#include "editor/usage.h"
#include "linux/forked_child.h"
#include "text/cp932.h"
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

const std::string NEEDS_TERMINAL = "zerariri: the table screen needs a terminal on standard input and output\n";

// Runs the editor with no terminal in the current folder: standard input
// empty, output captured; with stdout_to, standard output goes there.
child_result run_here(const std::vector<std::string>& args, const char* lang = "C.UTF-8",
                      const char* stdout_to = nullptr) {
    return run_child([&]() -> int {
        setenv("LANG", lang, 1);
        setenv("LC_ALL", lang, 1);
        if (stdout_to != nullptr) {
            const int fd = open(stdout_to, O_WRONLY);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(CHILD_SKIPPED);
        }
        exec_program(ZERARIRI_BINARY, args);
    });
}

// The same in a folder of its own.
child_result run_editor(const std::vector<std::string>& args, const char* lang = "C.UTF-8") {
    const work_dir dir{"zerariri-usage"};
    return run_here(args, lang);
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
        EXPECT_EQ(r.err, NEEDS_TERMINAL) << what;
    }
}

// A file given alone is opened as "/l FILE" opens it: a short one is refused
// with the load's messages. Anything else given alone is ignored, as ever,
// and the table screen (here without a terminal) starts on the built-in scenario.
TEST(CommandLine, AFileGivenAloneIsLoadedAndAnythingElseIgnored) {
    const work_dir dir{"zerariri-alone"};
    set_default_tables();
    write_bytes("mod.ini", tables_image());
    write_bytes("short.ini", std::string(100, 'x'));
    write_bytes("-x", tables_image());
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);  // looked at, never waited on
    const struct {
        std::string arg;
        std::string out, err;
    } cases[] = {
        {"mod.ini", "", NEEDS_TERMINAL},
        {"short.ini", "ファイルを読めません。\n", "short.ini: 100 bytes, fewer than 1856\n"},
        {(dir.path() / "short.ini").string(), "ファイルを読めません。\n",
         (dir.path() / "short.ini").string() + ": 100 bytes, fewer than 1856\n"},
        {"missing.ini", "", NEEDS_TERMINAL},
        {"folder", "", NEEDS_TERMINAL},
        {"fifo", "", NEEDS_TERMINAL},
        {"-x", "", NEEDS_TERMINAL},
    };
    for (const auto& c : cases) {
        const child_result r = run_here({c.arg});
        EXPECT_EQ(r.status, 1) << c.arg;
        EXPECT_EQ(r.out, c.out) << c.arg;
        EXPECT_EQ(r.err, c.err) << c.arg;
    }
}

// What /l cannot read, it names with the reason on standard error in the
// words --check uses, after the line standard output has always had.
TEST(CommandLine, AFailedLoadSaysWhyInTheWordsOfTheTextCommands) {
    const work_dir dir{"zerariri-load-words"};
    write_bytes("short.ini", std::string(100, 'x'));
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const struct {
        const char* name;
        std::string out, err;
    } cases[] = {
        {"missing.ini", "missing.iniを読めません\n", "missing.ini: no such file\n"},
        {"short.ini", "ファイルを読めません。\n", "short.ini: 100 bytes, fewer than 1856\n"},
        {"folder", "folderを読めません\n", "folder: not a regular file\n"},
        {"fifo", "fifoを読めません\n", "fifo: not a regular file\n"},
        // Named as given, where the screen's code page has no such character.
        {"\U0001F600.ini", "\U0001F600.iniを読めません\n", "\U0001F600.ini: no such file\n"},
    };
    for (const auto& c : cases) {
        const child_result loaded = run_here({"/l", c.name});
        EXPECT_EQ(loaded.status, 1) << c.name;
        EXPECT_EQ(loaded.out, c.out) << c.name;
        EXPECT_EQ(loaded.err, c.err) << c.name;
        // --check says a short file as a finding, on standard output. A FIFO
        // it reads as a pipe, waiting for a writer, where /l will not load it.
        if (std::string_view(c.name) == "fifo") continue;
        const child_result checked = run_here({"--check", c.name});
        EXPECT_EQ(checked.out + checked.err, loaded.err) << c.name;
    }
    const child_result missing = run_here({"-l"});
    EXPECT_EQ(missing.out + missing.err, "rida.iniを読めません\nrida.ini: no such file\n");
}

// --help lists the ways of starting the program from the table that the
// program entry reads, each form in the first column, and fits 80 columns.
TEST(CommandLine, HelpNamesEveryFormOfTheTable) {
    const child_result r = run_editor({"--help"});
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.out.substr(0, usage_utf8.size()), usage_utf8);
    std::set<std::string> listed;  // the words of the first column, after the usage text
    std::istringstream lines(r.out.substr(usage_utf8.size()));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(cp932(line).size(), static_cast<std::size_t>(SCREEN_COLS - 1)) << line;
        if (line.find("　") == std::string::npos) continue;
        std::istringstream words(line.substr(0, line.find("　")));
        for (std::string word; words >> word;) listed.insert(word);
    }
    std::set<std::string> forms;
    for (const program_form& way : program_forms()) {
        for (const char* form : way.forms) {
            if (form != nullptr) forms.insert(form);
        }
    }
    for (const char* form : {"/?", "?", "-?", "-h", "--help", "/l", "-l", "FILE", "--export", "--import", "--check",
                             "--map", "--version"}) {
        EXPECT_TRUE(listed.count(form)) << form;
    }
    for (const std::string& form : forms) EXPECT_TRUE(listed.count(form)) << form;
}

// Text that the device refuses is no success: exit status 1 and a line that says so.
TEST(CommandLine, UsageAndHelpToAFullDeviceFail) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const work_dir dir{"zerariri-full"};
    for (const auto& [option, what] :
         {std::pair{"/?", "usage"}, {"-h", "usage"}, {"--help", "help"}, {"--version", "version"}}) {
        const child_result r = run_here({option}, "C.UTF-8", "/dev/full");
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, std::string("zerariri: cannot write the ") + what + " to standard output\n") << option;
    }
}

}  // namespace
